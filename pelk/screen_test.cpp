/*
 * Drives a Screen that has no terminal and compares its grid with the expected code page 437
 * characters and colours. Each test builds its own Screen and calls DrawScreen first, since the
 * fields and the description are written over the frames and labels it draws. Field tests work in
 * panel coordinates, which ScreenColumn and ScreenRow turn into screen ones; description tests
 * read the window through DescRow.
 */
#include "pelk/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk {
namespace {

// Panel positions (column, row within the panel) on the 80×25 screen.
int ScreenColumn(int panelColumn) { return 18 + panelColumn; }
// Panel column 1, row 1 is screen column 19, row 3, the top left blue cell.
int ScreenRow(int panelRow) { return 2 + panelRow; }

// Columns count from 1 but the row string from 0, hence the minus 1: panel column 12 is screen
// column 30, index 29.
std::string PanelText(const Screen& screen, int column, int row, size_t length) {
  return screen.Row(ScreenRow(row)).substr(ScreenColumn(column) - 1, length);
}

TEST(Screen, DrawsThePanelFramesAndLabels) {
  Screen screen;
  screen.DrawScreen();
  // The colours are read on both sides of two opposite corners, which pins the blue panel to
  // columns 19 to 60 and rows 3 to 21.
  EXPECT_EQ(screen.ColorAt(18, 3), 0x07);
  EXPECT_EQ(screen.ColorAt(19, 3), 0x1F);
  EXPECT_EQ(screen.ColorAt(60, 21), 0x1F);
  EXPECT_EQ(screen.ColorAt(61, 21), 0x07);
  EXPECT_EQ(screen.ColorAt(60, 22), 0x07);
  EXPECT_EQ(PanelText(screen, 12, 1, 18), "\xDA" + std::string(16, '\xC4') + "\xBF");
  EXPECT_EQ(PanelText(screen, 12, 2, 18), "\xB3 PELK Ver. 2.00 \xB3");
  EXPECT_EQ(PanelText(screen, 12, 3, 18), "\xC0" + std::string(16, '\xC4') + "\xD9");
  EXPECT_EQ(PanelText(screen, 2, 5, 25), "File:               Area:");
  EXPECT_EQ(PanelText(screen, 2, 6, 25), "TIC:                Dtyp:");
  EXPECT_EQ(PanelText(screen, 2, 8, 6), "Descr:");
  EXPECT_EQ(PanelText(screen, 2, 12, 7), "Status:");
  EXPECT_EQ(PanelText(screen, 15, 14, 13), "Last message:");
  EXPECT_EQ(PanelText(screen, 2, 15, 40), "\xDA" + std::string(38, '\xC4') + "\xBF");
  EXPECT_EQ(PanelText(screen, 2, 16, 40), "\xB3" + std::string(38, ' ') + "\xB3");
  EXPECT_EQ(PanelText(screen, 2, 17, 40), "\xC0" + std::string(38, '\xC4') + "\xD9");
}

struct FieldCase {
  const char* name;
  void (Screen::*show)(const std::string&);
  int column, row;  // where the text starts, in the panel
  std::string text;
  // What must stand on the screen, shorter than text when the field cuts it.
  std::string shown;
};

class ScreenField : public testing::TestWithParam<FieldCase> {};

// Runs once for each FieldCase, on a freshly drawn screen, so no case sees what another one wrote.
TEST_P(ScreenField, WritesItsTextCutAtItsPlace) {
  const FieldCase& c = GetParam();
  Screen screen;
  screen.DrawScreen();
  (screen.*c.show)(c.text);
  EXPECT_EQ(PanelText(screen, c.column, c.row, c.shown.size()), c.shown);
  int after = ScreenColumn(c.column) + static_cast<int>(c.shown.size());
  // A 35-character area starts at screen column 46 and ends at 80, so the next column would be 81,
  // outside the grid, and is not read.
  if (after <= kScreenColumns) {
    // Comparing with the last character works because the cut texts repeat one letter: one
    // character too many would show that same letter here.
    EXPECT_NE(screen.At(after, ScreenRow(c.row)), c.text.back());  // nothing beyond the cut
  }
}

// Lengths come in pairs around a limit: a status of 29 is whole and one of 30 loses its last
// character. A message of 38 fills the space between the frames, while one of 39 is cut to 35, not
// 38.
INSTANTIATE_TEST_SUITE_P(
    Fields, ScreenField,
    testing::Values(
        FieldCase{"Ticket", &Screen::ShowTicketName, 8, 6, "PE123456.TIC", "PE123456.TIC"},
        FieldCase{"File", &Screen::ShowFileName, 8, 5, "FOOBAR12.ZIP", "FOOBAR12.ZIP"},
        FieldCase{"AreaShort", &Screen::ShowArea, 28, 5, "UTILS", "UTILS"},
        // From panel column 28 the screen holds 35 characters, the most an area keeps.
        FieldCase{"Area39", &Screen::ShowArea, 28, 5, std::string(39, 'A'), std::string(35, 'A')},
        FieldCase{"Status29", &Screen::ShowStatus, 10, 12, std::string(29, 'S'),
                  std::string(29, 'S')},
        FieldCase{"Status30", &Screen::ShowStatus, 10, 12, std::string(30, 'S'),
                  std::string(29, 'S')},
        FieldCase{"Message38", &Screen::ShowMessage, 3, 16, std::string(38, 'M'),
                  std::string(38, 'M')},
        FieldCase{"Message39", &Screen::ShowMessage, 3, 16, std::string(39, 'M'),
                  std::string(35, 'M')}),
    [](const testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST(Screen, AShorterTextBlanksWhatTheLongerOneLeft) {
  Screen screen;
  screen.DrawScreen();
  screen.ShowMessage(std::string(38, 'M'));
  screen.ShowMessage("short");
  // Five letters and 33 blanks make up the 38 columns between the frames, so the whole longer
  // message must be gone.
  EXPECT_EQ(PanelText(screen, 3, 16, 38), "short" + std::string(33, ' '));
  EXPECT_EQ(PanelText(screen, 41, 16, 1), "\xB3");  // the frame stays

  screen.ShowArea(std::string(35, 'A'));
  screen.ShowArea("X");
  // From panel column 27, screen column 45, to the screen's edge there are 36 characters: a blank,
  // the X and 34 blanks.
  EXPECT_EQ(screen.Row(ScreenRow(5)).substr(ScreenColumn(27) - 1), " X" + std::string(34, ' '));
  // The longer area ran past the panel's right edge at column 60, so the blanking there has to use
  // the screen's colour and not the panel's blue.
  EXPECT_EQ(screen.ColorAt(70, ScreenRow(5)), 0x07);  // beyond the panel it is black again
}

TEST(Screen, ShowsTheDescriptionType) {
  Screen screen;
  screen.DrawScreen();
  // The longest name goes first, so that the two shorter ones must blank its tail.
  screen.ShowDescType(DescType::kFileIdDiz);
  EXPECT_EQ(PanelText(screen, 28, 6, 11), "FILE_ID.DIZ");
  screen.ShowDescType(DescType::kLongDesc);
  EXPECT_EQ(PanelText(screen, 27, 6, 12), " LDesc      ");
  screen.ShowDescType(DescType::kLine);
  EXPECT_EQ(PanelText(screen, 27, 6, 12), " Line       ");
}

// The description window: screen columns 27 to 59 (33 wide), rows 10 to 14.
std::string DescRow(const Screen& screen, int row) { return screen.Row(9 + row).substr(26, 33); }
// The text must have at most 33 characters: the subtraction is unsigned and would wrap to a huge
// count.
std::string Padded(const std::string& text) { return text + std::string(33 - text.size(), ' '); }

TEST(Screen, DescriptionWrapsAtTheLastSpaceWithinThirty) {
  Screen screen;
  screen.DrawScreen();
  screen.ShowDescription("The quick brown fox jumps over the lazy dog and runs far away");
  // "over" ends at position 30; the space after it is too far.
  EXPECT_EQ(DescRow(screen, 1), Padded("The quick brown fox jumps"));
  // "far" would end at position 30 with its space at 31, so this line breaks at the space in
  // position 27.
  EXPECT_EQ(DescRow(screen, 2), Padded("over the lazy dog and runs"));
  EXPECT_EQ(DescRow(screen, 3), Padded("far away"));
  EXPECT_EQ(DescRow(screen, 4), Padded(""));
}

TEST(Screen, DescriptionWithoutSpacesIsCutToNinetyAndWrappedByTheWindow) {
  Screen screen;
  screen.DrawScreen();
  std::string text;
  // The running alphabet makes each position recognisable, so a lost or repeated character at a
  // row's edge would show.
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  screen.ShowDescription(text);
  EXPECT_EQ(DescRow(screen, 1), text.substr(0, 33));
  EXPECT_EQ(DescRow(screen, 2), text.substr(33, 33));
  // The two full rows take 66 characters, which leaves 24 of the 90 kept; the last 10 of the 100
  // are dropped.
  EXPECT_EQ(DescRow(screen, 3), Padded(text.substr(66, 24)));
  EXPECT_EQ(DescRow(screen, 4), Padded(""));
  EXPECT_EQ(screen.At(26, 10), ' ');  // nothing outside the window
  EXPECT_EQ(screen.At(60, 10), ' ');
}

TEST(Screen, DescriptionWhoseFirstSpaceIsBeyondThirtyStaysOneLine) {
  Screen screen;
  screen.DrawScreen();
  std::string word(31, 'w');
  // The only space is at position 32, so no break is made and the window's edge splits the 36
  // characters into 33 and 3.
  screen.ShowDescription(word + " tail");
  EXPECT_EQ(DescRow(screen, 1), word + " t");
  EXPECT_EQ(DescRow(screen, 2), Padded("ail"));
}

TEST(Screen, DescriptionOfFiveLinesFillsTheWindowWithoutScrolling) {
  Screen screen;
  screen.DrawScreen();
  // These 88 characters stay below the cut at 90 and break at the spaces in positions 9, 29, 17
  // and 22 of what is left each time. Only the space at the break is dropped, so the first of a
  // double space stays at the end of its line.
  screen.ShowDescription("aaaaaaa  " + std::string(28, 'b') + " c ddd eeeeee  ff " +
                         std::string(20, 'g') + "  " + std::string(9, 'h') + " i");
  // The first line still being in the top row shows that writing the fifth did not scroll the
  // window.
  EXPECT_EQ(DescRow(screen, 1), Padded("aaaaaaa "));
  EXPECT_EQ(DescRow(screen, 2), Padded(std::string(28, 'b')));
  EXPECT_EQ(DescRow(screen, 3), Padded("c ddd eeeeee  ff"));
  EXPECT_EQ(DescRow(screen, 4), Padded(std::string(20, 'g') + " "));
  EXPECT_EQ(DescRow(screen, 5), Padded(std::string(9, 'h') + " i"));
}

TEST(Screen, NewDescriptionClearsTheWindow) {
  Screen screen;
  screen.DrawScreen();
  // Ninety characters fill two rows and part of a third, so rows 2 and 3 have something to clear.
  screen.ShowDescription(std::string(90, 'x'));
  screen.ShowDescription("new");
  EXPECT_EQ(DescRow(screen, 1), Padded("new"));
  EXPECT_EQ(DescRow(screen, 2), Padded(""));
  EXPECT_EQ(DescRow(screen, 3), Padded(""));
}

}  // namespace
}  // namespace pelk
