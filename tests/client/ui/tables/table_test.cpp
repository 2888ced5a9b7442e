/*
 * Exercises sorting and column dragging of a table, the page footer in its server and client
 * forms, a section that loads on scrolling and a colour picker. The table fixture starts each test
 * with three rows whose ids, names and army counts sort differently, so the order of ids tells
 * which column is in force. The paging fixture keeps one footer that Init can set up again and
 * again, and a page change reaches the test through the render callback. Settle is called where
 * layout must catch up first.
 */
#include "client/ui/tables/table.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/color_picker.hpp"
#include "client/ui/tables/lazy_section.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "shared/model/game/game_player.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;

struct TableTest : testing::Test, test::TestClient {
    Handle<Table> Stats;
    Handle<TableHeaderCell> NameCol;
    Handle<TableHeaderCell> ArmiesCol;
    Handle<TableHeaderCell> NoteCol;

    TableTest() {
        // The last argument picks the direction of the first click: Player starts ascending,
        // Armies, with false, descending. Note has no comparer, so it cannot be sorted by.
        Ui.Show(Column(TableOf(Stats, {TableHeader(NameCol, "Player", 200, Table::SortTMPStrings),
                                       TableHeader(ArmiesCol, "Armies", 120, Table::SortTMPInts, false),
                                       TableHeader(NoteCol, "Note", 150)})));
        Stats->Rebuild(Rows({{"1", "cosimo", "12"}, {"2", "Aldous", "7"}, {"3", "brennagh", "30"}}));
        Settle();
    }

    static Dictionary<std::string, std::vector<Node>> Rows(const std::vector<std::array<std::string, 3>>& rows) {
        Dictionary<std::string, std::vector<Node>> data;
        for (const auto& [id, name, armies] : rows) {
            data.emplace(id, std::vector<Node>{TableCell(name), TableCell(armies), TableCell("-")});
        }
        return data;
    }

    std::vector<std::string> Order() const {
        std::vector<std::string> ids;
        for (const TableRow* row : Stats->Rows()) {
            ids.push_back(row->RowID);
        }
        return ids;
    }
};

TEST_F(TableTest, HeadersSortOneWayThenTheOtherAndOnlyOneShowsItsArrow) {
    Ui.Click("Player");
    EXPECT_THAT(Order(), ElementsAre("2", "3", "1"));
    Ui.Click("Player");
    EXPECT_THAT(Order(), ElementsAre("1", "3", "2"));
    Ui.Click("Armies");
    EXPECT_THAT(Order(), ElementsAre("3", "1", "2"));
    EXPECT_FALSE(NameCol->SortingImage->Owner().IsActiveSelf());
    EXPECT_TRUE(ArmiesCol->SortingImage->Owner().IsActiveSelf());

    // A click on a header without a comparer leaves the earlier sort in force.
    Ui.Click("Note");
    EXPECT_EQ(Stats->SortedByOpt(), ArmiesCol.Get());

    // AddRow appends without sorting: 99 armies would otherwise come first. Rebuild does put the
    // new rows in the current order, so 50 precedes 1.
    Stats->AddRow("4", {TableCell("Dunya"), TableCell("99"), TableCell("-")});
    EXPECT_THAT(Order(), ElementsAre("3", "1", "2", "4"));
    Stats->Rebuild(Rows({{"5", "Eve", "1"}, {"6", "Finn", "50"}}));
    EXPECT_THAT(Order(), ElementsAre("6", "5"));
    EXPECT_THROW(Stats->AddRow("6", {}), std::exception);
}

TEST_F(TableTest, CellsKeepToTheirColumnsAsAColumnIsDragged) {
    const auto widthOfCell = [&](int row, int column) {
        return Stats->Rows()[static_cast<std::size_t>(row)]->Owner().Child(column).RectTransform().Width();
    };
    EXPECT_EQ(widthOfCell(0, 0), 200);
    EXPECT_EQ(widthOfCell(2, 1), 120);

    const Rect name = NameCol->RectTransform().ScreenRect();
    // The drag starts on the header's right edge, and 40 further on makes 200 into 240; the cells
    // in the column follow.
    Ui.Pointer(PointerPhase::Down, {name.XMax(), name.Center().y});
    Ui.Pointer(PointerPhase::Move, {name.XMax() + 40, name.Center().y});
    Settle();
    Ui.Pointer(PointerPhase::Up, {name.XMax() + 40, name.Center().y});
    Settle();
    EXPECT_EQ(NameCol->RectTransform().Width(), 240);
    EXPECT_EQ(widthOfCell(1, 0), 240);

    // Not narrower than its least width.
    Ui.Pointer(PointerPhase::Down, {name.XMax() + 40, name.Center().y});
    Ui.Pointer(PointerPhase::Move, {name.X + 10, name.Center().y});
    Settle();
    Ui.Pointer(PointerPhase::Up, {name.X + 10, name.Center().y});
    EXPECT_EQ(NameCol->RectTransform().Width(), NameCol->MinimumWidth);
}

TEST_F(TableTest, ATeamRowNamesItsTeamAndNoTeamHasNoBracket) {
    Handle<TeamRow> team;
    Handle<TeamRow> none;
    Ui.Show(Column(Embed(team), Embed(none)));
    team->Init(TeamIDType(1));
    none->Init(NoTeam);
    Settle();
    EXPECT_EQ(team->TeamNameLabel->Text(), GamePlayer::TeamName(TeamIDType(1)));
    EXPECT_EQ(team->TeamBracketContainer->ChildCount(), 1);
    EXPECT_EQ(none->TeamBracketContainer->ChildCount(), 0);
    EXPECT_TRUE(none->TeamBracketContainer->IsActiveSelf());
}

TEST_F(TableTest, TextsCompareAsNumbersOrWords) {
    const Node twelve = TableCell("12");
    const Node nine = TableCell("9");
    const Node word = TableCell("lots");
    EXPECT_GT(Table::SortTMPInts(twelve.Get(), nine.Get()), 0);
    // Text that is no number ranks below 9 here, whereas SortTMPLargeNumbers throws on the same
    // cell.
    EXPECT_LT(Table::SortTMPInts(word.Get(), nine.Get()), 0);
    // Case is ignored: by character code, B (66) would come before a (97).
    EXPECT_LT(Table::SortTMPStrings(TableCell("apple").Get(), TableCell("Banana").Get()), 0);
    // 1.2K is read as 1200, which beats 900.
    EXPECT_GT(Table::SortTMPLargeNumbers(TableCell("1.2K").Get(), TableCell("900").Get()), 0);
    EXPECT_THROW(Table::SortTMPLargeNumbers(word.Get(), nine.Get()), std::exception);
}

struct PagingTest : testing::Test, test::TestClient {
    Handle<Paging> Footer;
    // Offsets passed to the render callback, in order; they count items, not pages.
    std::vector<int> Rendered;

    PagingTest() { Ui.Show(Column(Embed(Footer))); }

    ServerPager& Start(int offset, int total, int pageSize = 20, bool suppress = false) {
        return Footer->Init(
            Stack(), "Games", offset, total, pageSize, [this](int at) { Rendered.push_back(at); }, suppress);
    }

    /// The footer as it reads: buttons as they are, the current page in brackets.
    std::string Reads() {
        Settle();
        std::string text;
        for (const Object* child : Footer->MainContainer->Children()) {
            const std::string& word = child->RequireInChildren<Label>().Text();
            text += (text.empty() ? "" : " ") + (child->Name() == "CurrPageText" ? "[" + word + "]" : word);
        }
        return text;
    }
};

TEST_F(PagingTest, TheFooterNamesTheRangeAndLinksToThePages) {
    Start(20, 53);
    EXPECT_EQ(Footer->Label->Text(), "Games 21 - 40 of 53");
    EXPECT_EQ(Reads(), "<< Prev 1 [2] 3 Next >>");

    Start(40, 45);
    EXPECT_EQ(Footer->Label->Text(), "Games 41 - 45 of 45");
    EXPECT_EQ(Reads(), "<< Prev 1 2 [3]");
    Click("<< Prev");
    // Only the click renders: Init of a server pager draws the footer and does not call back. Prev
    // gives 40 - 20 = 20.
    EXPECT_THAT(Rendered, ElementsAre(20));
    EXPECT_EQ(Reads(), "<< Prev 1 [2] 3 Next >>");

    Start(0, 0, 20, true);
    EXPECT_EQ(Footer->Label->Text(), "");
    EXPECT_EQ(Reads(), "");
    Start(0, 0);
    EXPECT_EQ(Footer->Label->Text(), "No games") << "a count of what is not there would start at 1";
    EXPECT_EQ(Reads(), "");
}

TEST_F(PagingTest, ManyPagesAreCondensedAroundTheCurrentOne) {
    Start(9 * 20, 400);
    // Offset 180 at 20 a page is page 10 of 20. The first three, the last two and both neighbours
    // stay, with the middle of each gap between: (3 + 9) / 2 = 6 and (11 + 19) / 2 = 15.
    EXPECT_EQ(Reads(), "<< Prev 1 2 3 ... 6 ... 9 [10] 11 ... 15 ... 19 20 Next >>");
    Start(8 * 20, 180);
    EXPECT_EQ(Reads(), "<< Prev 1 2 3 4 5 6 7 8 [9]");

    // The phone switch is global, so it is turned off again at the end; a failed EXPECT does not
    // leave the test early.
    Utility::SimulateIsPhone(true);
    Start(9 * 20, 400);
    // A phone drops the neighbours: between 1 and 10 stands 11 / 2 = 5, rounded down, and between
    // 10 and 20 stands 15.
    EXPECT_EQ(Reads(), "<< Prev 1 ... 5 ... [10] ... 15 ... 20 Next >>");
    Start(0, 400);
    EXPECT_EQ(Reads(), "[1] ... 10 ... 20 Next >>");
    Start(0, 80);
    EXPECT_EQ(Reads(), "[1] 2 3 4 Next >>");
    Utility::SimulateIsPhone(false);
}

TEST_F(PagingTest, AClientPagerShowsSlicesOfItsList) {
    std::vector<int> items(25);
    std::iota(items.begin(), items.end(), 0);
    std::vector<std::vector<int>> pages;
    const auto render = [&](std::span<const int> page) { pages.emplace_back(page.begin(), page.end()); };
    Footer->Init<int>(Stack(), "Players", items, 10, render, true, false, std::nullopt, 20);
    // 25 items have offsets 0 to 24, so 25 is past the end and the first page is shown.
    Footer->Init<int>(Stack(), "Players", items, 10, render, true, false, std::nullopt, 25);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_THAT(pages[0], ElementsAre(20, 21, 22, 23, 24));
    EXPECT_EQ(pages[1].front(), 0);
    EXPECT_EQ(pages[1].size(), 10u);

    // The pager reads the caller's list at the click rather than a copy, so the list has to
    // outlive its use; of 12 items, the second page has two left.
    items.resize(12);
    Click("Next >>");
    EXPECT_THAT(pages.back(), ElementsAre(10, 11));

    const std::vector<int> none;
    // An empty list still calls render, with an empty span, so an old page can be cleared.
    Footer->Init<int>(Stack(), "Players", none, 10, render);
    EXPECT_TRUE(pages.back().empty());
}

TEST_F(PagingTest, AHiddenSectionLoadsOnceItIsScrolledTo) {
    ScrollViewRef scroller;
    ObjectRef section;
    ObjectRef placeholder;
    Ui.Show(Scroll(Blank("Tall").Height(2000), Column(Heading("Statistics"), Paragraph("Many charts")).As(section),
                   Paragraph("Loading…").As(placeholder))
                .As(scroller));
    auto& lazy = section->Add<LoadUponScrollIntoView>();
    // The component sits on the object that it hides, so it has to notice the scrolling while that
    // object is inactive. Its fields are filled in before Init starts it.
    lazy.ToActivate = *section;
    lazy.Scroller = scroller;
    lazy.RemoveWhenLoadedOpt = placeholder;
    lazy.Init(Stack());
    Settle();
    EXPECT_FALSE(section->IsActiveSelf());
    scroller->SetNormalizedPosition(kVertical, 0.9f);
    Settle();
    EXPECT_FALSE(lazy.IsLoaded());
    scroller->ScrollToBottom();
    Settle();
    EXPECT_TRUE(section->IsActiveSelf());
    // A false handle means that the placeholder was destroyed, not just hidden.
    EXPECT_FALSE(placeholder);
}

TEST_F(PagingTest, AColourPickerReadsSixDigitsAfterItsHashes) {
    auto& picker = Ui.Show(Blank("Picker")).Add<ColorPicker>();
    EXPECT_EQ(picker.InputField().Text(), "#000000");
    const auto* flags = picker.InputField().Owner().Get<PmqFlags>();
    ASSERT_NE(flags, nullptr);
    EXPECT_TRUE(flags->SkipEntireObject && !flags->SkipComponents && !flags->TextNotSelectable);
    // Leading hashes are skipped and either case is read: 12, ab and 9F give the three bytes, and
    // alpha is 255.
    picker.InputField().SetText("##12ab9F");
    EXPECT_EQ(picker.Color(), (Color32{0x12, 0xab, 0x9f, 255}));
    EXPECT_EQ(picker.Owner().RequireInChildren<Panel>().GetColor().ToBytes(), picker.Color());
    // Five digits, or a sixth that is not hexadecimal, fall back to black instead of keeping the
    // last colour.
    picker.InputField().SetText("#12ab9");
    EXPECT_EQ(picker.Color(), (Color32{0, 0, 0, 255}));
    picker.InputField().SetText("#12ab9x");
    EXPECT_EQ(picker.Color(), (Color32{0, 0, 0, 255}));
    // Alpha 10 is left out of the text, and 0x01 keeps its leading zero.
    picker.SetColor({0xab, 0x01, 0xff, 10});
    EXPECT_EQ(picker.InputField().Text(), "#AB01FF");
}

}  // namespace
}  // namespace quorvel
