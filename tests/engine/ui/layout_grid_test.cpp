// Grid layout: track sizing, auto placement, gaps and alignment in cells.
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/layout_fixture.hpp"

namespace {

using namespace layout_fixture;
using G = GridTrack;

// Every item of the list is equal, so results differ only by the cell each one lands in.
std::vector<T> copies(std::size_t n, const T& t) { return std::vector<T>(n, t); }

// Node 0 is the grid and its items count from 1. Four 34 px columns with three 2 px gaps are 142
// wide, and the fifth item wraps to y = 34 + 2 = 36. With fr tracks, 400 - 100 leaves 300, shared
// 1 : 2 as 100 and 200; a lone 0.5fr takes only half of 200. An auto column holding "abcd" is 4 x
// 10 = 40 wide. An item with no display still uses up an id, so the item after it is node 3 though
// it takes the second cell.
TEST(GridLayout, TracksAndPlacement) {
  run({
      {"four 34 px columns fill row by row and the grid fits them",
       T(St().grid(repeat(4, {G::px(34)})).gap(2, 2), copies(6, T(St().h(34)))),
       {{0, {0, 0, 142, 70}}, {4, {108, 0, 34, 34}}, {5, {0, 36, 34, 34}}, {6, {36, 36, 34, 34}}}},
      {"fr columns share what the fixed ones leave",
       T(St().grid({G::px(100), G::fr(1), G::fr(2)}).size(400, 50), copies(3, T(St()))),
       {{1, {0, 0, 100, 50}}, {2, {100, 0, 100, 50}}, {3, {200, 0, 200, 50}}}},
      {"fr in total below 1 leaves the rest free",
       T(St().grid({G::fr(0.5f)}).size(200, 50), {T(St())}),
       {{1, {0, 0, 100, 50}}}},
      {"an auto column fits its widest item",
       T(St().grid({G::automatic(), G::px(50)}).align(AlignItems::Start),
         {text(St(), "abcd"), T(St()), text(St(), "ab")}),
       {{0, {0, 0, 90, 40}}, {2, {40, 0, 50, 0}}, {3, {0, 20, 40, 20}}}},
      {"a pixel row and an fr row",
       T(St().grid({G::px(50)}, {G::px(30), G::fr(1)}).size(50, 100), copies(2, T(St()))),
       {{1, {0, 0, 50, 30}}, {2, {0, 30, 50, 70}}}},
      {"auto rows stretch to fill the grid by default",
       T(St().grid({G::px(50)}).size(50, 100), copies(2, T(St()))),
       {{1, {0, 0, 50, 50}}, {2, {0, 50, 50, 50}}}},
      {"items without a display take no cell",
       T(St().grid({G::px(10), G::px(10)}), {T(St().h(10)), T(St().none()), T(St().h(10))}),
       {{3, {10, 0, 10, 10}}}},
  });
}

// In a 40 px cell, an item 10 high is centred at (40 - 10) / 2 = 15 and ends at 40 - 10 = 30. Two
// 50 px columns in 200 leave 100 free, so centring starts them at 50. Margins of 5 narrow a
// stretched item to 30 and make its row 10 + 5 + 5 = 20 high. Padding 3 and border 1 start the
// tracks at 4 and make the grid 10 + 8 = 18.
TEST(GridLayout, AlignmentInCellsAndOfTracks) {
  run({
      {"an item with a size sits at the start of its cell, centred down",
       T(St().grid({G::px(40)}, {G::px(40)}).align(AlignItems::Center), {T(St().size(20, 10))}),
       {{1, {0, 15, 20, 10}}}},
      {"at the end of its cell",
       T(St().grid({G::px(40)}, {G::px(40)}), {T(St().size(20, 10).self(AlignSelf::End))}),
       {{1, {0, 30, 20, 10}}}},
      {"justify-content centres the columns",
       T(St().grid({G::px(50), G::px(50)}).size(200, 50).justify(JustifyContent::Center),
         copies(2, T(St()))),
       {{1, {50, 0, 50, 50}}, {2, {100, 0, 50, 50}}}},
      {"margins inside the cell",
       T(St().grid({G::px(40)}).align(AlignItems::Start),
         {T(St().h(10).margin(Edges::all(px(5))))}),
       {{0, {0, 0, 40, 20}}, {1, {5, 5, 30, 10}}}},
      {"padding and border move the tracks in",
       T(St().grid({G::px(10)}).padding(Edges::all(px(3))).border(Edges::all(px(1))),
         {T(St().h(10))}),
       {{0, {0, 0, 18, 18}}, {1, {4, 4, 10, 10}}}},
  });
}

}  // namespace
