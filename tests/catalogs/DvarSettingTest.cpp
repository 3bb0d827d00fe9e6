/*
 * Covers a single dvar setting and the list that groups settings into a tree of categories.
 * Settings are built directly or from XML, then checked for their fields, their order in the list
 * and the values their type accepts. The tests that read or change a value go through FakeServer,
 * which holds the values in memory and hands out prepared replies, while FakeAlerts records what
 * the user would be told.
 */
#include "CatalogFixtures.h"

#include "catalogs/DvarSettingList.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Only the name must be given: without a category the setting falls under its list's own name, and
// the dvar and type hardly matter to the sorting tests.
std::shared_ptr<DvarSetting> setting(const std::string &name, std::optional<std::string> category = std::nullopt,
                                     const std::string &dvar = "d")
{
    return std::make_shared<DvarSetting>(name, dvar, "string", std::move(category));
}

// Keeps the order of its input, so one comparison checks both the contents and the sorting.
std::vector<std::string> names(const std::vector<std::shared_ptr<DvarSetting>> &settings)
{
    std::vector<std::string> result;
    for (const auto &s : settings)
        result.push_back(s->name());
    return result;
}

TEST(DvarSettingTest, FromXmlFillsTheFieldsAndDefaultsTheType)
{
    // The three nodes separate a missing element from an empty one. A has no type and gets
    // "string", B has an empty type and keeps "". The last has a dvar but no name and gives no
    // setting, while B is accepted without a dvar.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<l>"
                                     "<DvarSetting><name>A</name><dvar>a</dvar><description>d</description></DvarSetting>"
                                     "<DvarSetting><name>B</name><type/><category>C</category></DvarSetting>"
                                     "<DvarSetting><dvar>nameless</dvar></DvarSetting></l>"));
    const auto nodes = document.select_nodes("//DvarSetting");
    const auto a = DvarSetting::fromXml(nodes[0].node());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type(), "string");
    EXPECT_EQ(a->dvar(), "a");
    EXPECT_EQ(a->category(), std::nullopt);
    EXPECT_EQ(a->settingDescription(), "d");
    const auto b = DvarSetting::fromXml(nodes[1].node());
    EXPECT_EQ(b->type(), ""); // an empty type accepts nothing
    EXPECT_FALSE(b->validateValue("x"));
    EXPECT_EQ(b->category(), "C");
    EXPECT_FALSE(DvarSetting::fromXml(nodes[2].node()));
}

TEST(DvarSettingTest, ListsSortCategoriesAndSettingsIgnoringCaseButCategoryChildrenByCodes)
{
    DvarSettingList list("Group");
    // Of the two settings called "alpha" the one under "rules" comes first and wins.
    list.setSettings({setting("Zeta", "rules"), setting("alpha", "rules"), setting("mid", "Audio"),
                      setting("alpha", "other"), setting("plain")});

    // The first setting of a name wins, in both dictionaries.
    EXPECT_EQ(list.settingsList().size(), 4u);
    EXPECT_EQ(list.settingsList().at("alpha")->category(), "rules");
    // The dropped "alpha" was the only setting of this category, so the category must not appear
    // at all.
    EXPECT_EQ(list.categorizedSettingsList().count("other"), 0u);

    // Ignoring case puts "Zeta" last; by character codes it would lead, as 'Z' is 90 and 'a' is
    // 97. The children of "rules" further down are in that second order.
    EXPECT_EQ(names(list.settings()), (std::vector<std::string>{"alpha", "mid", "plain", "Zeta"}));
    ASSERT_EQ(list.childCount(), 3u);
    EXPECT_EQ(list.childAt(0)->name(), "Audio");
    EXPECT_EQ(list.childAt(1)->name(), "Group"); // no category: the list's own name
    EXPECT_EQ(list.childAt(2)->name(), "rules");
    // An index one past the end gives null, so a caller can ask for a child without checking the
    // count first.
    EXPECT_EQ(list.childAt(3), nullptr);
    EXPECT_EQ(names(list.categorizedSettingsList().at("rules")->children()),
              (std::vector<std::string>{"Zeta", "alpha"}));

    // A category is an inner node without a description of its own; the settings below it are the
    // leaves.
    const DvarSettingTreeItem *category = list.childAt(2);
    EXPECT_FALSE(category->isLeaf());
    EXPECT_EQ(category->settingDescription(), "");
    EXPECT_TRUE(category->childAt(0)->isLeaf());
}

TEST(DvarSettingTest, ACopyOfAListSharesItsSettings)
{
    DvarSettingList list("L", "tdm");
    list.setSettings({setting("a")});
    const DvarSettingList copy = list;
    EXPECT_EQ(copy.dvarName(), "tdm");
    // The pointers are compared, not the contents: copying a list does not clone its settings, so
    // a subscriber to a setting reached through one list also hears of changes made through the
    // other.
    EXPECT_EQ(copy.settingsList().at("a").get(), list.settingsList().at("a").get());
}

TEST(DvarSettingTest, ValidateValueByType)
{
    struct Case {
        const char *type;
        const char *value;
        bool valid;
    };
    // The whole value must fit the type; surrounding blanks or a final line feed are not trimmed.
    // An int has digits only, without a sign. A float may have a sign and may start with the
    // point, but must not end with it or use an exponent. Type names are matched exactly, so
    // "Bool" and "integer" refuse even "1".
    const Case cases[] = {
        {"int", "12", true},      {"int", "-1", false},     {"int", "1.0", false},   {"int", "", false},
        {"int", " 12", false},    {"int", "12\n", false},   {"float", "-0.5", true}, {"float", "+3", true},
        {"float", ".5", true},    {"float", "10", true},    {"float", "1.", false},  {"float", "1e3", false},
        {"float", "", false},     {"float", ".", false},    {"bool", "0", true},     {"bool", "1", true},
        {"bool", "2", false},     {"bool", "-1", false},    {"bool", "yes", false},  {"bool", "", false},
        {"string", "", true},     {"string", "any", true},  {"Bool", "1", false},    {"integer", "1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        DvarSetting s("n", "d", c.type);
        EXPECT_EQ(s.validateValue(c.value), c.valid);
    }
}

// A 35,000-digit value used to overflow the stack in the pattern matcher.
TEST(DvarSettingTest, VeryLongValuesAreCheckedWithoutOverflowingTheStack)
{
    const std::string digits(35000, '9');
    EXPECT_TRUE(DvarSetting("n", "d", "int").validateValue(digits));
    // The wrong character comes last, so the check has to get through all 35,000 digits before it
    // can refuse.
    EXPECT_FALSE(DvarSetting("n", "d", "int").validateValue(digits + "x"));
    EXPECT_TRUE(DvarSetting("n", "d", "float").validateValue("-" + digits + "." + digits));
    EXPECT_FALSE(DvarSetting("n", "d", "bool").validateValue(digits));
    // A bool takes more than the two spellings 0 and 1: a fraction between them passes, while 2
    // and -1 are refused in the table above.
    EXPECT_TRUE(DvarSetting("n", "d", "bool").validateValue("0." + digits));

    FakeServer server;
    server.dvars["scr_x"] = digits;
    // Beyond a double's range it is still a number, and not zero.
    EXPECT_TRUE(DvarSetting("n", "scr_x", "bool").dvarBoolValue(server));
}

TEST(DvarSettingTest, BoolValueParsesTheCachedValue)
{
    FakeServer server;
    // Reading is more lenient than validating: "2" counts as true although validateValue refuses
    // it for a bool. "0.0" is zero, and text that is no number is false.
    const std::pair<const char *, bool> cases[] = {{"1", true}, {"2", true},   {"0", false},
                                                   {"0.0", false}, {"on", false}, {"", false}};
    DvarSetting s("n", "scr_x", "bool");
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        server.dvars["scr_x"] = value;
        EXPECT_EQ(s.dvarBoolValue(server), expected);
    }
    // A dvar the server does not have gives no value at all, which reads as false just like an
    // empty one.
    server.dvars.clear();
    EXPECT_EQ(s.dvarValue(server), std::nullopt);
    EXPECT_FALSE(s.dvarBoolValue(server));
}

TEST(DvarSettingTest, SetDvarValueReportsFailuresAndRereadsRefusedValues)
{
    FakeServer server;
    FakeAlerts alerts;
    DvarSetting s("Time Limit", "scr_tdm_timelimit", "float");
    server.dvars["scr_tdm_timelimit"] = "10";

    s.setDvarValue(server, alerts, "15");
    EXPECT_EQ(server.dvars["scr_tdm_timelimit"], "15");
    EXPECT_TRUE(alerts.shown.empty());

    // Prepared replies are used up by the following sets. With none waiting, as in the call
    // before, the fake accepts the value.
    server.setReplies.push_back({RConResultError, "Not connected to a game server."});
    s.setDvarValue(server, alerts, "20");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "Error setting dvar 'scr_tdm_timelimit': Not connected to a game server.");
    // The command failed, so there is nothing new to ask the server for; only a refusal leads to a
    // reread.
    EXPECT_TRUE(server.rereads.empty());

    const std::string refusal = "'2000' is not a valid value for dvar 'scr_tdm_timelimit'\n  Domain is any number from 0 to 1440\n";
    // A refusal arrives as a successful command whose reply has text. That text is shown
    // unchanged, without the "Error setting dvar" prefix of a failed command.
    server.setReplies.push_back({RConResultSuccess, refusal});
    // This is what the reread will find. It differs from both the old value and the refused 2000,
    // so seeing 1440 proves that the value was fetched again.
    server.serverValues["scr_tdm_timelimit"] = "1440";
    std::vector<ChangePhase> phases;
    s.dvarValueChanges().subscribe([&](ChangePhase phase) {
        phases.push_back(phase);
        if (phase == ChangePhase::Changed) {
            // Checked inside the callback, because subscribers must already see the new value when
            // Changed is announced.
            EXPECT_EQ(s.dvarValue(server), "1440");
        }
    });
    s.setDvarValue(server, alerts, "2000");
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].text, refusal);
    EXPECT_EQ(server.rereads, std::vector<std::string>{"scr_tdm_timelimit"});
    // Exactly one pair is announced for the whole exchange, so the refused 2000 is not published
    // as a change of its own.
    EXPECT_EQ(phases, (std::vector<ChangePhase>{ChangePhase::AboutToChange, ChangePhase::Changed}));

    s.setDvarBoolValue(server, alerts, true);
    // True is sent as the text "1", whatever the type of the setting; this one is a float.
    EXPECT_EQ(server.sets.back().second, "1");
}

} // namespace
} // namespace vx::test
