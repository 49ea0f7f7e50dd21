/*
 * Parses JSON input scripts, plays them frame by frame into a sink that writes down what it
 * receives, and writes them back to JSON to see that they read again as the same events. Vocab()
 * decides which control names the parser accepts, and Journal stands in for the devices a
 * ScriptPlayer would drive. Parsing comes first and yields either a script or an error text; the
 * player then delivers whatever is due at each Feed. The widget test and the trace test also
 * register callbacks in engine-wide state, and take down those that refer to their local variables
 * before they end.
 */
#include <gtest/gtest.h>

#include "engine/automation/InputScript.h"
#include "engine/automation/Trace.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// A deliberately small set of names: the error cases count on "q" being unknown, so adding a name
// here can turn a refusal into a pass. isTouchPhase is not set here; the test that calls it
// directly fills it in first.
ScriptVocabulary Vocab() {
    ScriptVocabulary v;
    v.isKey = [](const std::string& k) { return k == "d" || k == "space" || k == "f9"; };
    v.isPadButton = [](const std::string& b) { return b == "buttonWest"; };
    v.isStick = [](const std::string& s) { return s == "leftStick"; };
    v.isMouseButton = [](const std::string& b) { return b == "leftButton"; };
    return v;
}

// Keeps one text line per call, in the order of arrival, so a test can compare both what came and
// when. Positions of touches go to touchedAt instead, which therefore counts touches and not
// lines. Mouse positions are dropped.
struct Journal : ScriptSink {
    std::vector<std::string> lines;
    void Key(const std::string& n, bool d) override { lines.push_back("key " + n + (d ? " down" : " up")); }
    void PadButton(const std::string& n, bool d) override {
        lines.push_back("pad " + n + (d ? " down" : " up"));
    }
    void Stick(const std::string& n, float x, float y) override {
        lines.push_back("stick " + n + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void Touch(int f, const std::string& p, float x, float y) override {
        lines.push_back("touch " + std::to_string(f) + " " + p);
        touchedAt.push_back({x, y});
    }
    std::vector<std::pair<float, float>> touchedAt;
    void MouseButton(const std::string& n, bool d, float, float) override {
        lines.push_back("mouse " + n + (d ? " down" : " up"));
    }
    void MouseMove(float, float) override { lines.push_back("mouse move"); }
    void PadUnplug() override { lines.push_back("pad unplugged"); }
    // Answers true for any name, as if the control had been there to click.
    bool Click(const std::string& n) override {
        lines.push_back("click " + n);
        return true;
    }
};

}  // namespace

TEST(Automation, ScriptErrorsNameTheEventAndTheProblem) {
    using namespace std::string_literals;
    struct Case {
        // A std::string and not a char pointer, because one case holds a NUL in the middle and
        // would be cut short there.
        std::string text;
        const char* error;
    };
    // Several numbers can be traced. The NUL case has 14 characters before the NUL, hence offset
    // 14. 4294967296 is 2^32, which would wrap to finger 0 if it were narrowed to 32 bits before
    // the range check. In the nesting case 43 characters come before the first "[", and three
    // levels are already open, so the 254th "[" opens level 257 and sits at offset 43 + 253 = 296.
    const Case cases[] = {
        {"{", "s.json: not valid JSON"},
        {"{\"events\": 3}", "s.json: expected an object with an \"events\" list"},
        {R"({"events": [{"t": 0, "key": "d", "down": true}, {"t": 1, "key": "q", "down": true}]})",
         "s.json: event 1: unknown key \"q\""},
        {R"({"events": [{"t": 2, "key": "d", "down": true}, {"t": 1, "key": "d", "down": false}]})",
         "s.json: event 1: out of order"},
        {R"({"events": [{"key": "d", "down": true}]})",
         "s.json: event 0: needs exactly one of \"t\" and \"frame\""},
        {R"({"events": [{"t": 0, "pad": "buttonWest"}]})", "s.json: event 0: \"down\" must be true or false"},
        {R"({"events": [{"t": 0, "stick": "leftStick", "x": 2, "y": 0}]})",
         "s.json: event 0: stick \"x\" and \"y\" must lie in -1..1"},
        {R"({"events": [{"t": 0, "touch": 1, "phase": "tapped", "x": 1, "y": 1}]})",
         "s.json: event 0: unknown touch phase \"tapped\""},
        {R"({"events": [{"t": 0, "wave": 1}]})", "s.json: event 0: no event kind"},
        // Numbers beyond a double are the library's exceptions, not a crash.
        {R"({"events": [{"t": 0, "key": "d", "down": true}, {"t": 1e400, "key": "d", "down": true}]})",
         "s.json: event 1: number overflow parsing '1e400'"},
        {R"({"events": [{"t": 0, "stick": "leftStick", "x": -1e400, "y": 0}]})",
         "s.json: event 0: number overflow"},
        {R"({"dt": 0.01, "frameTimes": [0.01, 1e999], "events": []})",
         "s.json: frame time 1: number overflow"},
        // Frame times that would hang a replay or be cut by the engine.
        {R"({"dt": 1e-30, "events": []})", "s.json: \"dt\" must be a frame time of 0.0001 to 1/3 seconds"},
        {R"({"dt": 1e-40, "events": []})", "s.json: \"dt\" must be a frame time"},
        {R"({"dt": 0.5, "events": []})", "s.json: \"dt\" must be a frame time"},
        {R"({"dt": 0.01, "frameTimes": [0.01, 2], "events": []})",
         "s.json: frame time 1: must be 0 to 1/3 seconds"},
        // Positions a recording could not store.
        {R"({"events": [{"t": 0, "mouse": "move", "x": 1e39, "y": 0}]})",
         "s.json: event 0: \"x\" must lie in"},
        {R"({"events": [{"t": 0, "touch": 0, "phase": "began", "x": 0, "y": -1e300}]})",
         "s.json: event 0: \"y\" must lie in"},
        // Nonsense that used to pass.
        {R"({"events": [{"t": 0, "key": "d", "down": true, "typo": 1}]})",
         "s.json: event 0: unknown key \"typo\""},
        {R"({"evnets": [], "events": []})", "s.json: unknown key \"evnets\""},
        {R"({"events": [{"t": 0, "key": "d", "down": true, "pad": "buttonWest"}]})",
         "s.json: event 0: more than one event kind (\"pad\" too)"},
        {R"({"events": [{"t": 0, "touch": 4294967296, "phase": "began", "x": 1, "y": 1}]})",
         "s.json: event 0: \"touch\" must be a finger number, 0 to 9"},
        {R"({"events": [{"t": 0, "touch": 10, "phase": "began", "x": 1, "y": 1}]})",
         "s.json: event 0: \"touch\" must be a finger number"},
        {R"({"events": [{"t": 0, "touch": 0, "phase": "began", "on": ""}]})",
         "s.json: event 0: \"on\" needs a node name"},
        {R"({"events": [{"t": 0, "touch": 0, "phase": "began", "on": 7}]})",
         "s.json: event 0: \"on\" must be a control name"},
        {R"({"events": [{"t": 0, "touch": 0, "phase": "began", "on": "Jump", "x": 2e6}]})",
         "s.json: event 0: \"x\" must lie in"},
        {R"({"events": [{"t": 0, "pad": "buttonWest", "unplug": true, "down": true}]})",
         "s.json: event 0: unknown key \"down\""},
        {"{\"events\": []}\0{\"t\": -1}"s, "s.json: a NUL byte at offset 14"},
        // Accepted without a word before: the last of two keys won, times past any run, a false unplug.
        {R"({"events": [{"t": 0, "key": "d", "key": "space", "down": true}]})",
         "s.json: event 0: \"key\" given twice"},
        {R"({"events": [{"t": 0, "key": "d", "down": true}, {"t": 1, "key": "d", "down": false, "down": true}]})",
         "s.json: event 1: \"down\" given twice"},
        {R"({"events": [{"t": 0, "click": "x", "on": {"a": 1, "a": 2}}]})",
         "s.json: event 0: \"a\" given twice"},
        {R"({"events": [], "events": [{"t": 0, "key": "d", "down": true}]})",
         "s.json: \"events\" given twice"},
        {R"({"seed": 1, "dt": 0.01, "seed": 2, "events": []})", "s.json: \"seed\" given twice"},
        {R"({"events": [{"t": 1e15, "key": "d", "down": true}]})",
         "s.json: event 0: \"t\" must be a number of seconds from 0 to 1e7"},
        {R"({"events": [{"t": 0, "pad": "buttonWest", "unplug": false}]})",
         "s.json: event 0: \"unplug\" can only be true (leave it out for a press or a release)"},
        {R"({"events": [{"t": 0, "stick": "leftStick", "unplug": false, "x": 0, "y": 0}]})",
         "s.json: event 0: \"unplug\" can only be true"},
        {R"({"events": [{"t": 0, "pad": "buttonWest", "unplug": 1}]})",
         "s.json: event 0: \"unplug\" must be true or false"},
        {R"({"options": {"size": [1920, 1080]}, "events": []})",
         "s.json: \"options\": \"size\" must be true, false, a number or a text"},
        {R"({"frames": -1, "events": []})", "s.json: \"frames\" must be a whole number, 0 or more"},
        {R"({"events": [{"t": 0, "click": "x", "deep": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}]}",
         "s.json: nested deeper than 256 levels (at offset 296)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.json", Vocab(), 1.0f / 120.0f, error).has_value()) << c.text;
        // rfind with position 0 can match only at the very start, so this is a prefix test: a case
        // may give just the beginning of a longer message, but the file name and the event number
        // have to be right.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

TEST(Automation, EventsReachTheSinkWhenDue) {
    const char* text = R"({"events": [
        {"t": 0.0, "key": "d", "down": true},
        {"frame": 2, "pad": "buttonWest", "down": true},
        {"t": 0.025, "stick": "leftStick", "x": 1, "y": 0},
        {"frame": 3, "touch": 1, "phase": "began", "x": 5, "y": 6},
        {"frame": 3, "mouse": "leftButton", "down": true, "x": 1, "y": 1},
        {"frame": 3, "mouse": "move", "x": 2, "y": 2},
        {"frame": 4, "click": "TeachMode"},
        {"frame": 4, "stick": "leftStick", "unplug": true}]})";
    std::string error;
    auto script = ParseInputScript(text, "s.json", Vocab(), 0.01f, error);
    ASSERT_TRUE(script) << error;
    Journal j;
    ScriptPlayer player(*script, j);
    std::vector<size_t> perFrame;
    // Frames run at 0.01 s each, so Feed sees the times 0 to 0.04.
    for (int f = 0; f < 5; ++f) {
        size_t before = j.lines.size();
        player.Feed(f, f * 0.01);
        perFrame.push_back(j.lines.size() - before);
    }
    // The stick event at 0.025 s falls between frames 2 and 3 and goes out on frame 3, the first
    // one whose time has reached it, together with the three events set for that frame: 1 + 3 = 4.
    // Nothing is due on frame 1. The counts add up to all eight events.
    EXPECT_EQ(perFrame, (std::vector<size_t>{1, 0, 1, 4, 2}));
    EXPECT_EQ(j.lines.front(), "key d down");
    EXPECT_EQ(j.lines.back(), "pad unplugged");
    EXPECT_TRUE(player.Finished());
    // What a recording writes of every event reads back as the same event.
    for (const ScriptEvent& e : script->events) {
        // A single event is written without its surroundings, so it is wrapped in an events list
        // to make a script the parser takes.
        std::string again = R"({"events": [)" + ScriptEventToJson(e) + "]}";
        auto back = ParseInputScript(again, "r.json", Vocab(), 0.01f, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->events[0].kind, e.kind) << again;
    }
}

// A recording's header (seed, frame time, length, the run's settings, frame times) and its events
// write back and read again as they were.
TEST(Automation, RecordingsWriteBackWholeWithTheirHeader) {
    // The seed is 2^64 - 1, the largest 64-bit value; a trip through a double would round it up to
    // 2^64 and lose it. The options mix text, true/false and a number, since each has to come back
    // as its own type.
    const char* text = R"({"frames": 90, "seed": 18446744073709551615, "dt": 0.0083333, "events": [
        {"frame": 0, "key": "d", "down": true},
        {"frame": 5, "touch": 3, "phase": "moved", "on": "JumpBtn", "x": -2.5, "y": 4},
        {"t": 0.125, "mouse": "leftButton", "down": false, "x": 7, "y": 8},
        {"frame": 60, "stick": "leftStick", "unplug": true}],
        "options": {"scene": "EndlessModeScene", "size": "1920x1080", "touch": true, "botSkill": 0.4},
        "frameTimes": [0.01, 0, 0.3333]})";
    std::string error;
    auto vocab = Vocab();
    auto script = ParseInputScript(text, "r.json", vocab, 0.01f, error);
    ASSERT_TRUE(script) << error;
    // The fallback frame time differs from the first parse (0.5 against 0.01), so the dt checked
    // below can only have come from the written header.
    auto back = ParseInputScript(InputScriptToJson(*script), "again.json", vocab, 0.5f, error);
    ASSERT_TRUE(back) << error << "\n" << InputScriptToJson(*script);
    EXPECT_EQ(back->seed, 18446744073709551615ull);
    EXPECT_EQ(back->dt, 0.0083333f);
    EXPECT_EQ(back->frames, 90);
    EXPECT_EQ(back->frameTimes, (std::vector<float>{0.01f, 0, 0.3333f}));
    EXPECT_EQ(back->options, script->options);
    // std::get throws when the option holds another type, so these lines check the type as well as
    // the value.
    EXPECT_EQ(std::get<std::string>(back->options.at("size")), "1920x1080");
    EXPECT_EQ(std::get<bool>(back->options.at("touch")), true);
    EXPECT_EQ(std::get<double>(back->options.at("botSkill")), 0.4);
    // Stops the test on a wrong count, before the loop indexes both lists side by side.
    ASSERT_EQ(back->events.size(), 4u);
    for (size_t i = 0; i < back->events.size(); ++i) {
        const ScriptEvent &a = script->events[i], &b = back->events[i];
        EXPECT_EQ(b.kind, a.kind) << i;
        // Times and positions are compared exactly, not within a tolerance, so the writer has to
        // put out enough digits for each number to read back as the same value.
        EXPECT_EQ(b.t, a.t) << i;
        EXPECT_EQ(b.frame, a.frame) << i;
        EXPECT_EQ(b.control, a.control) << i;
        EXPECT_EQ(b.down, a.down) << i;
        EXPECT_EQ(b.finger, a.finger) << i;
        EXPECT_EQ(b.x, a.x) << i;
        EXPECT_EQ(b.y, a.y) << i;
    }
}

// A touch "on" a widget lands where the UI says the widget is when the event plays, moved by its
// offset; one on a widget that is not there is dropped with a warning. It writes back as itself.
TEST(Automation, TouchesOnAWidgetLandAtItsCentrePlusTheOffset) {
    TestEngine engine;
    // Drops earlier log lines, so that the warning looked for below can only come from this test.
    Log::ClearCaptured();
    const char* text = R"({"events": [
        {"frame": 0, "touch": 0, "phase": "began", "on": "Jump"},
        {"frame": 1, "touch": 0, "phase": "moved", "on": "Jump", "x": 300, "y": -20},
        {"frame": 1, "touch": 1, "phase": "began", "on": "Gone"},
        {"frame": 2, "touch": 0, "phase": "ended", "x": 7, "y": 8}]})";
    std::string error;
    auto vocab = Vocab();
    // Set here because the last check calls it directly, with a phase that must be refused.
    vocab.isTouchPhase = DeviceVocabulary().isTouchPhase;
    auto script = ParseInputScript(text, "s.json", vocab, 0.01f, error);
    ASSERT_TRUE(script) << error;
    float jumpX = 100;
    // Reads jumpX by reference each time it is asked, so moving the widget between two Feed calls
    // shows whether the player looks it up afresh. Returning false means there is no such widget.
    ScriptClicks::SetLocator([&](const std::string& name, float& x, float& y) {
        if (name != "Jump") return false;
        x = jumpX;
        y = 50;
        return true;
    });
    Journal j;
    ScriptPlayer player(*script, j);
    player.Feed(0, 0);
    jumpX = 120;  // the widget moved: found again when the event plays
    player.Feed(1, 0.01);
    player.Feed(2, 0.02);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"touch 0 began", "touch 0 moved", "touch 0 ended"}));
    // The first touch has no offset and lands on the centre, (100, 50). The second finds the
    // widget at its new place: 120 + 300 = 420 and 50 - 20 = 30. The last names no widget, so its
    // 7 and 8 are the position itself. The touch on "Gone" left no entry.
    EXPECT_EQ(j.touchedAt, (std::vector<std::pair<float, float>>{{100, 50}, {420, 30}, {7, 8}}));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Input script: no active control named 'Gone' to touch"));
    for (const ScriptEvent& e : script->events) {
        auto back =
            ParseInputScript(R"({"events": [)" + ScriptEventToJson(e) + "]}", "r.json", vocab, 0.01f, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->events[0].control, e.control);
        // What is written back is the offset from the script, not the place where the touch
        // landed; otherwise a replay would add the widget's centre a second time.
        EXPECT_EQ(back->events[0].x, e.x);
        EXPECT_EQ(back->events[0].phase, e.phase);
    }
    EXPECT_FALSE(vocab.isTouchPhase("tapped"));
    // The locator refers to local variables of this test and would outlive them if it stayed
    // installed.
    ScriptClicks::SetLocator(nullptr);
}

TEST(Automation, TraceLinesCarrySectionsInOrderAndSkipNull) {
    TestEngine e;
    int calls = 0;
    Trace::AddSection("player", [&] { return nlohmann::json{{"hp", 100}}; });
    // Returns null, which keeps the section out of the line. The counter shows that it was really
    // asked, so that its absence is not mistaken for a callback that did not run.
    int gone = Trace::AddSection("teach", [&] {
        ++calls;
        return nlohmann::json();
    });
    e.RunFrame(0.01f);
    auto line = Trace::FrameLine(e);
    EXPECT_EQ(line["frame"], 1);
    EXPECT_EQ(line["player"]["hp"], 100);
    EXPECT_FALSE(line.contains("teach"));
    // Taken before the node is added; the new node at (1, 2, 0) has to change the hash.
    uint64_t h1 = Trace::StateHash(e);
    e.CreateNode("moved")->SetLocalPosition({1, 2, 0});
    EXPECT_NE(Trace::StateHash(e), h1);
    // The callback writes to a local counter, so it has to be gone before the test returns.
    Trace::RemoveSection(gone);
    EXPECT_GT(calls, 0);
}
