// The actions log as a comma-separated file.
#include "records/ActionLogExport.h"
#include "fakes/FailingFileWriter.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Compares the whole exported text with an expected string, then saves through a writer that fails
// first and works afterwards, checking the alert in between.
TEST(ActionLogExportTest, FieldsAreQuotedAndFormulasDefused)
{
    // The formula characters =, @, +, tab and carriage return each open some field, while -42 is a
    // plain negative number and one result has its = only after "3:".
    const std::vector<ActionRecord> actions{
        {1, 100, "ann", "192.0.2.1:28960", "tempban", "-42", "=HYPERLINK(\"x\")", "camping, \"again\"", 7200,
         "3:=HYPERLINK(\"x\") camping\nkicked", "every server"},
        {2, 200, "@dan", "192.0.2.1:28960", "kick", "7", "Bob", "", 0, "+1"},
        {3, 300, "\tann", "192.0.2.1:28960", "kick", "=2+3", "\r=x", "", 0, ""},
    };
    const std::string text = ActionLogExport::csvText(actions, [](RecordTime t) { return "T" + std::to_string(t); });
    // The apostrophe depends on a cell's first character, so "3:=HYPERLINK" gets none, and neither
    // does -42. A comma, quote or line break brings quotes, a tab alone does not, and a duration
    // of 0 leaves its cell empty.
    EXPECT_EQ(text, "Time,Login,Server,Action,GUID,Name,Reason,Duration,Result,Scope\n"
                    "T100,ann,192.0.2.1:28960,tempban,-42,\"'=HYPERLINK(\"\"x\"\")\",\"camping, \"\"again\"\"\",7200,"
                    "\"3:=HYPERLINK(\"\"x\"\") camping\nkicked\",every server\n"
                    "T200,'@dan,192.0.2.1:28960,kick,7,Bob,,,'+1,\n"
                    "T300,'\tann,192.0.2.1:28960,kick,'=2+3,\"'\r=x\",,,,\n");
}

TEST(ActionLogExportTest, AFailedWriteIsReportedByName)
{
    TempDir dir;
    FailingFileWriter writer;
    FakeAlerts alerts;
    ActionLogExport exporter(writer, alerts, {});
    EXPECT_FALSE(exporter.save(dir.path() / "actions.csv", {}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Actions Not Saved");
    // The message carries only the file name, not the temporary directory.
    EXPECT_EQ(alerts.shown[0].text, "The actions could not be written to the file \"actions.csv\": Cannot write the "
                                    "file: No space left on device");

    // The exporter still uses this writer, so the second save succeeds; without rows the file
    // holds just the header line.
    writer.failing = false;
    EXPECT_TRUE(exporter.save(dir.path() / "actions.csv", {}));
    EXPECT_EQ(readFileText(dir.path() / "actions.csv"), "Time,Login,Server,Action,GUID,Name,Reason,Duration,Result,Scope\n");
}

} // namespace
} // namespace vx::test
