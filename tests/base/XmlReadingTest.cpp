/*
 * Checks which element documentVersion and childText choose when several share a name, and that an
 * empty element gives an empty text while an absent one gives no value.
 */
#include "base/XmlReading.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

pugi::xml_document parse(const char *text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text));
    return document;
}

TEST(XmlReadingTest, TheVersionIsTheLastVersionElementAnywhere)
{
    // Text of nested elements is joined, so 2 and the .5 inside b give 2.5. Element names are
    // case-sensitive.
    EXPECT_EQ(documentVersion(parse("<r><version>1</version><a><version>2<b>.5</b></version></a></r>")), "2.5");
    EXPECT_EQ(documentVersion(parse("<r><version/></r>")), "");
    EXPECT_EQ(documentVersion(parse("<r><Version>1</Version></r>")), std::nullopt);
}

TEST(XmlReadingTest, AChildTextIsTheLastDirectChildUntrimmed)
{
    const auto document = parse("<s><name>first</name><x><name>deeper</name></x><name> last </name><dvar/></s>");
    const pugi::xml_node element = document.child("s");
    EXPECT_EQ(childText(element, "name"), " last ");
    EXPECT_EQ(childText(element, "dvar"), ""); // empty is not absent
    EXPECT_EQ(childText(element, "type"), std::nullopt);
}

} // namespace
} // namespace vx
