// Edits of a setting's value: which typed texts are refused and why, what is
// sent, and the check box's toggle.
#include "catalogs/CatalogFixtures.h"

#include "catalogs/DvarSetting.h"
#include "settings/DvarSettingEditor.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

// One typed text for a setting of the given type. An empty reason means the text is accepted;
// otherwise the message must match exactly.
struct RefusalCase {
    const char *type;
    const char *text;
    std::optional<std::string> reason;
};

TEST(DvarSettingEditorRefusal, ReasonsFollowTheSettingsValidation)
{
    // The order of the checks shows in "-1.5" for an int: it is refused as not whole before its
    // range is looked at. The lower bound of 0 belongs to int only, as "-0.5" passes for a float.
    const RefusalCase cases[] = {
        {"int", "15", std::nullopt},
        {"int", "1.5", "'1.5' is not a whole number"},
        {"int", "-1", "'-1' is below the smallest value, 0"},
        {"int", "-1.5", "'-1.5' is not a whole number"},
        {"float", "-0.5", std::nullopt},
        {"float", "abc", "'abc' is not a number"},
        {"float", "1e3", "'1e3' is not a number"},
        {"bool", "1", std::nullopt},
        {"bool", "2", "'2' is not 0 or 1"},
        {"string", "", std::nullopt},
        // Validation knows only the lower-case type names.
        {"Bool", "1", "'1' does not fit the type 'Bool' of Setting"},
    };
    for (const auto &c : cases) {
        const DvarSetting setting("Setting", "dvar", c.type);
        EXPECT_EQ(DvarSettingEditor::refusalReason(setting, c.text), c.reason) << c.type << " " << c.text;
    }
}

// The check box ignores case while validation does not, so a "Bool" setting shows a box although
// typed text for it is refused. Only the whole word counts: "boolean" gets no box.
TEST(DvarSettingEditorRefusal, CheckBoxForBoolInAnyCase)
{
    EXPECT_TRUE(DvarSettingEditor::showsCheckBox(DvarSetting("a", "d", "bool")));
    EXPECT_TRUE(DvarSettingEditor::showsCheckBox(DvarSetting("a", "d", "Bool")));
    EXPECT_TRUE(DvarSettingEditor::showsCheckBox(DvarSetting("a", "d", "BOOL")));
    EXPECT_FALSE(DvarSettingEditor::showsCheckBox(DvarSetting("a", "d", "int")));
    EXPECT_FALSE(DvarSettingEditor::showsCheckBox(DvarSetting("a", "d", "boolean")));
}

class DvarSettingEditorTest : public ::testing::Test {
protected:
    FakeServer server;
    FakeAlerts alerts;
    std::vector<std::string> refusals;
    // Declared last because it is built from the server and alerts above, and its callback writes
    // to refusals.
    DvarSettingEditor editor{server, alerts, [this](const std::string &why) { refusals.push_back(why); }};
};

TEST_F(DvarSettingEditorTest, ValidTextIsSentAndRefusedTextIsNot)
{
    DvarSetting limit("Score Limit", "scr_tdm_scorelimit", "int");
    server.dvars["scr_tdm_scorelimit"] = "7500";
    // False means that nothing was sent. The reason goes to the refusal callback and not to an
    // alert.
    EXPECT_FALSE(editor.commitText(limit, "1.5"));
    EXPECT_TRUE(server.sets.empty());
    EXPECT_EQ(refusals, (std::vector<std::string>{"'1.5' is not a whole number"}));

    EXPECT_TRUE(editor.commitText(limit, "15"));
    EXPECT_EQ(server.sets, (Sets{{"scr_tdm_scorelimit", "15"}}));
    // The value reads "15" at once, which is also why committing "15" again is seen as no change.
    EXPECT_EQ(editor.value(limit), "15");

    // The same text again is no change.
    EXPECT_FALSE(editor.commitText(limit, "15"));
    EXPECT_EQ(server.sets.size(), 1u);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(DvarSettingEditorTest, AnEditThatGoesOutTakesBackTheLastRefusal)
{
    int accepted = 0;
    // The fourth argument is called for each edit that goes out, typed or toggled, and lets the
    // owner clear a refusal still on show. The refused "1.5" must not call it.
    DvarSettingEditor told{server, alerts, [this](const std::string &why) { refusals.push_back(why); },
                           [&accepted] { ++accepted; }};
    DvarSetting limit("Round Limit", "scr_tdm_roundlimit", "int");
    DvarSetting vote("Voting", "g_allowVote", "bool");
    server.dvars = {{"scr_tdm_roundlimit", "1"}, {"g_allowVote", "0"}};
    EXPECT_FALSE(told.commitText(limit, "1.5"));
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(told.commitText(limit, "5"));
    EXPECT_EQ(accepted, 1);
    told.toggleBool(vote);
    EXPECT_EQ(accepted, 2);
}

TEST_F(DvarSettingEditorTest, ToggleSendsTheOppositeOfTheCachedTruth)
{
    DvarSetting vote("Voting", "g_allowVote", "bool");
    // Neither "0" nor "1", yet it counts as true, so the toggle sends "0". A dvar without a cached
    // value counts as false and sends "1".
    server.dvars["g_allowVote"] = "2";
    EXPECT_TRUE(editor.boolValue(vote));
    editor.toggleBool(vote);
    DvarSetting missing("Missing", "g_missing", "Bool");
    EXPECT_FALSE(editor.boolValue(missing));
    editor.toggleBool(missing);
    EXPECT_EQ(server.sets, (Sets{{"g_allowVote", "0"}, {"g_missing", "1"}}));
    EXPECT_TRUE(refusals.empty());
}

TEST_F(DvarSettingEditorTest, ServerRefusalIsShownAndReadAgain)
{
    DvarSetting ping("Maximum Ping", "sv_maxPing", "int");
    server.dvars["sv_maxPing"] = "0";
    server.serverValues["sv_maxPing"] = "0";
    // The reply is marked a success and only its text tells of the refusal, so the editor has to
    // read the text.
    server.replies = {{RConResultSuccess, "'5000' is not a valid value for dvar 'sv_maxPing'"}};
    // True although the server refuses, since the value did go out. The reread then replaces
    // "5000" with the server's "0".
    EXPECT_TRUE(editor.commitText(ping, "5000"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(server.rereads, (std::vector<std::string>{"sv_maxPing"}));
    EXPECT_EQ(editor.value(ping), "0");
}

// Any other refusal, and a value the connection will not send, is told with the dvar.
TEST_F(DvarSettingEditorTest, EveryOtherRefusalIsShownWithTheDvar)
{
    DvarSetting vote("Voting", "g_allowVote", "bool");
    server.dvars["g_allowVote"] = "0";
    server.replies = {{RConResultSuccess, "setadmindvar failed: dvar 'g_allowVote' not found.\n"}};
    editor.toggleBool(vote);
    // The setting is back at the cached "0" without asking the server again; only the "not a valid
    // value" reply above leads to a reread.
    EXPECT_FALSE(editor.boolValue(vote));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text,
              "Error setting dvar 'g_allowVote': setadmindvar failed: dvar 'g_allowVote' not found.\n");

    DvarSetting name("Server Name", "sv_hostname", "string");
    server.dvars["sv_hostname"] = "Lobby";
    // The quote would close the value early and turn the rest into further commands, so the
    // connection does not send it. The result is still true: here it does not prove that anything
    // went out.
    EXPECT_TRUE(editor.commitText(name, "Lobby\"; clientkick 1; clientkick 2; \"x"));
    EXPECT_EQ(server.sets.size(), 1u); // only the toggle went out
    ASSERT_EQ(alerts.shown.size(), 2u);
    // Finding the text at position 0 makes this a test of how the message begins; the rest of its
    // wording is left open.
    EXPECT_EQ(alerts.shown[1].text.rfind("Error setting dvar 'sv_hostname': The value holds a double quote", 0), 0u);
    EXPECT_EQ(editor.value(name), "Lobby");
    EXPECT_TRUE(server.rereads.empty());
}

} // namespace
} // namespace vx::test
