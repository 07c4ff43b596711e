// The text bracket, progress with its abort request, and the filter's two event firings.
#include <climits>
#include <functional>

#include "owner_fixture.h"

namespace {

using TextTest = OwnedCallbackTest;

TEST_F(TextTest, EndTextPutsTheStringOverTheBoxOfItsStrokes) {
    // Three x, y pairs: (3, 40), (12, -3) and (5, 5).
    const std::int32_t stroke[] = {3, 40, 12, -3, 5, 5};
    // Each case runs its strokes between BeginText and EndText and lists the host calls expected
    // in order. With no strokes and no placement, the box goes out as it starts: the largest int
    // as both minimums and the smallest as both maximums, so that a first point would replace all
    // four.
    const struct {
        const char* title;
        std::function<void(DgnHandle)> strokes;
        const char* text;
        Lines host;
    } cases[] = {
        {"line and polyline",
         [&](DgnHandle b) {
             // The line alone gives the box 1, 2, 7, 8. The polyline then lowers the smallest y to
             // -3 and raises the largest x to 12 and the largest y to 40, while x = 1 stays: 1,
             // -3, 12, 40.
             cb->DrawLine(b, 1, 2, 7, 8);
             cb->DrawPolyline(b, 3, stroke);
         },
         "AB",
         {"IVnVectorBlock::AppendLine(1, 2, 7, 8) = S_OK",
          "IVnVectorBlock::AppendPolygon(3, [3, 40, 12, -3, 5, 5], 0) = S_OK",
          "IVnVectorBlock::AppendTextElement(1, -3, 12, 40, 0, 0, 0, \"AB\") = S_OK"}},
        {"no strokes",
         [](DgnHandle) {},
         "",
         {"IVnVectorBlock::AppendTextElement(2147483647, 2147483647, -2147483648, -2147483648, "
          "0, 0, 0, \"\") = S_OK"}},
        // A text that drew no strokes but told its placement: the box of its corners, its
        // turn and its height.
        {"no strokes, placed",
         [&](DgnHandle b) {
             // Corners are x, y pairs going round the box. The first edge, (5, 5) to (25, 5), runs
             // along x, hence a turn of 0.
             const std::int32_t corners[8] = {5, 5, 25, 5, 25, 15, 5, 15};
             cb->TextPlacement(b, corners);
         },
         "\xA6\xB9",
         {"IVnVectorBlock::AppendTextElement(5, 5, 25, 15, 0, 10, 0, \"\u00A6\u00B9\") = S_OK"}},
        {"no strokes, placed turned a quarter",
         [&](DgnHandle b) {
             // The first edge runs from (0, 0) up to (0, 20), hence the turn of 90. The box is
             // still upright: the smallest and largest x and y of the corners, -10, 0, 0, 20.
             const std::int32_t corners[8] = {0, 0, 0, 20, -10, 20, -10, 0};
             cb->TextPlacement(b, corners);
         },
         "AB",
         {"IVnVectorBlock::AppendTextElement(-10, 0, 0, 20, 90, 10, 0, \"AB\") = S_OK"}},
        {"strokes and a placement: the strokes' box",
         [&](DgnHandle b) {
             // The placement comes before the line and covers a larger area, yet neither its box
             // nor its height is sent: one stroke is enough to set it aside.
             const std::int32_t corners[8] = {0, 0, 90, 0, 90, 90, 0, 90};
             cb->TextPlacement(b, corners);
             cb->DrawLine(b, 1, 2, 7, 8);
         },
         "A",
         {"IVnVectorBlock::AppendLine(1, 2, 7, 8) = S_OK",
          "IVnVectorBlock::AppendTextElement(1, 2, 7, 8, 0, 0, 0, \"A\") = S_OK"}},
    };
    // All cases share one block, so each BeginText has to forget the box and placement of the case
    // before; otherwise "no strokes" would send the first case's box.
    const DgnHandle block = Begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        vnhost::ClearJournal();
        EXPECT_EQ(cb->BeginText(block, c.text, 0, 10, 0), S_OK);
        EXPECT_TRUE(CParserCallbackProbe(*cb).TracksText());
        c.strokes(block);
        EXPECT_EQ(cb->EndText(block, c.text), S_OK);
        EXPECT_FALSE(CParserCallbackProbe(*cb).TracksText());
        EXPECT_EQ(HostCalls(), c.host);
    }
    // Still 1 after several brackets: it is a mark, not a count.
    EXPECT_EQ(Owner()->textSeen, 1);
}

TEST_F(TextTest, ASecondBeginTextStartsTheBoxAfresh) {
    const DgnHandle block = Begin();
    cb->BeginText(block, "A", 0, 0, 0);
    // Far larger than the line drawn after the second BeginText, so any leftover of this box would
    // show in the text element.
    cb->DrawLine(block, -100, -100, 100, 100);
    cb->BeginText(block, "B", 0, 0, 0);
    cb->DrawLine(block, 1, 2, 3, 4);
    vnhost::ClearJournal();
    EXPECT_EQ(cb->EndText(block, "B"), S_OK);
    EXPECT_EQ(HostCalls(),
              Lines{"IVnVectorBlock::AppendTextElement(1, 2, 3, 4, 0, 0, 0, \"B\") = S_OK"});
    // Outside the bracket nothing widens the box.
    cb->DrawLine(block, -9, -9, 9, 9);
    // The left edge is still 1, not -9. EndText stops the tracking but leaves the last box
    // readable.
    EXPECT_EQ(CParserCallbackProbe(*cb).TextBox()[0], 1);
}

TEST_F(TextTest, In3DModeTextSendsNothingButMarksTheFilter) {
    LoadSettings settings = OwnedSettings();
    settings.mode3D = true;
    Remake(std::move(settings));
    const DgnHandle block = Begin();
    // Both calls succeed in 3-D mode although no text element follows, so the caller need not know
    // the mode.
    EXPECT_EQ(cb->BeginText(block, "A", 0, 0, 0), S_OK);
    EXPECT_EQ(cb->EndText(block, "A"), S_OK);
    EXPECT_EQ(HostCalls(), Lines{});
    EXPECT_FALSE(CParserCallbackProbe(*cb).TracksText());
    EXPECT_EQ(Owner()->textSeen, 1);
}

TEST_F(TextTest, EndTextRefusesNullAndUnknownHandlesAndKeepsTracking) {
    const DgnHandle block = Begin();
    cb->BeginText(block, "A", 0, 0, 0);
    // A refused EndText leaves the bracket open. A null handle gives E_POINTER and an unknown one
    // E_FAIL, and neither reaches the host.
    EXPECT_EQ(cb->EndText(0, "A"), E_POINTER);
    EXPECT_TRUE(CParserCallbackProbe(*cb).TracksText());
    EXPECT_EQ(cb->EndText(block + 77, "A"), E_FAIL);
    EXPECT_TRUE(CParserCallbackProbe(*cb).TracksText());
    EXPECT_EQ(HostCalls(), Lines{});
}

TEST_F(TextTest, AFailingTextAppendIsIgnored) {
    const DgnHandle block = Begin();
    cb->BeginText(block, "A", 0, 0, 0);
    vnhost::FailCall("AppendTextElement", E_FAIL);
    // Tracking ends even though the host refused the element, so later strokes do not widen a box
    // that is finished.
    EXPECT_EQ(cb->EndText(block, "A"), S_OK);
    EXPECT_FALSE(CParserCallbackProbe(*cb).TracksText());
}

using ProgressTest = OwnedCallbackTest;

TEST_F(ProgressTest, PercentagesReachEverySinkAndAnAbortStopsTheRead) {
    // Sinks are called in the order they were connected, so "first" writes the abort flag before
    // "second" reads it. The second keeps its default abortAt of 1000 and so never asks for an
    // abort here.
    ScriptedSink* first = Connect("first");
    Connect("second");
    first->abortAt = 50;
    // At 49 the first sink's limit of 50 is not reached. At 50 it writes VARIANT_TRUE, which the
    // second logs as -1, and Progress returns E_FAIL.
    const struct {
        int percent;
        int result;
        std::vector<std::string> events;
    } cases[] = {
        {0, S_OK, {"first Progress 0 abort 0", "second Progress 0 abort 0"}},
        {49, S_OK, {"first Progress 49 abort 0", "second Progress 49 abort 0"}},
        // The second sink sees what the first wrote.
        {50, E_FAIL, {"first Progress 50 abort 0", "second Progress 50 abort -1"}},
        // The flag is cleared before the sinks of the next firing.
        {100, E_FAIL, {"first Progress 100 abort 0", "second Progress 100 abort -1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        // The log is shared by both sinks and keeps growing, so it is emptied before each firing.
        events.clear();
        EXPECT_EQ(cb->Progress(c.percent), c.result);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(cb->IsAborted(), c.result != S_OK);
    }
    // An abort does not stick: once no sink asks for it, the next firing returns S_OK and clears
    // IsAborted.
    first->abortAt = 1000;
    EXPECT_EQ(cb->Progress(10), S_OK);
    EXPECT_FALSE(cb->IsAborted());
}

TEST_F(ProgressTest, WithoutSinksOrWithASilentLoadSinkTheReadGoesOn) {
    EXPECT_EQ(cb->Progress(30), S_OK);
    EXPECT_FALSE(cb->IsAborted());
    // Declared before the callback that is given it, so it is destroyed after that callback.
    SilentLoadSink silentSink;
    CParserCallback probe(OwnedSettings(), silentSink);
    EXPECT_EQ(probe.Progress(30), S_OK);
    EXPECT_FALSE(probe.IsAborted());
}

TEST_F(ProgressTest, FiringsRefuseNullArguments) {
    // With a sink connected, the empty log at the end shows that null arguments are refused before
    // any sink is called.
    Connect();
    // The string itself may be null; what the firing refuses is a null address for it or for the
    // action.
    BSTR path = nullptr;
    LONG action = 3;
    EXPECT_EQ(Owner()->Fire_Progress(1, nullptr), E_POINTER);
    EXPECT_EQ(Owner()->Fire_XrefPath(nullptr, &action), E_POINTER);
    EXPECT_EQ(Owner()->Fire_XrefPath(&path, nullptr), E_POINTER);
    EXPECT_EQ(events, std::vector<std::string>{});
}

} // namespace
