// One hat's change: the cell that a pair of readings chooses, and the keys
// of that cell.
#include "run/hat_pass.h"

#include <string>

#include "test_support.h"

namespace {

// The cells by hand: row * 8 + sector, each sector 45 degrees from
// forward, clockwise; the centre is up_cell with the up button and no cell
// without it.
TEST(cell_of_reading, is_the_sector_in_the_row_of_the_up_button) {
    const struct {
        DWORD hat;
        bool up_button;
        int cell;
    } cases[] = {
        {0, false, 0},          {4499, false, 0},       {4500, false, 1},  {9000, false, 2},   {13500, false, 3},
        {18000, false, 4},      {22500, false, 5},      {27000, false, 6}, {31500, false, 7},  {35999, false, 7},
        {0, true, 8},           {4500, true, 9},        {18000, true, 12}, {35999, true, 15},  {36000, false, -1},
        {65535, false, -1},     {4294967295u, false, -1}, {36000, true, 16}, {65535, true, 16}, {4294967295u, true, 16},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_of_reading(c.hat, c.up_button), c.cell) << c.hat << " " << c.up_button;
    EXPECT_EQ(up_cell, 16);
}

class wanted_mask : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        // A different mask in every cell, so that the cell taken shows.
        for (int s = 0; s < 8; ++s) {
            test_profile().profile[0][s] = s + 1;
            test_profile().profile[1][s] = s + 9;
        }
        test_profile().profile_up = 40;
        run.holds[0].state = 63;  // never wanted: every move is a transition
    }
};

TEST_F(wanted_mask, comes_from_the_row_and_sector_of_the_reading) {
    const struct {
        DWORD hat;
        int up;
        int mask;
    } cases[] = {
        {0, 0, 1},      {4499, 0, 1},    {4500, 0, 2},     {35999, 0, 8},    {18000, 0, 5},
        {0, 1, 9},      {35999, 1, 16},  {4500, 2, 10},    {9000, -1, 11},   {36000, 0, 0},
        {65534, 0, 0},  {65535, 0, 0},   {65536, 0, 0},    {36000, 1, 40},   {65535, 1, 40},
        {65536, 7, 40}, {4294967295u, 1, 40},
    };
    for (const auto& c : cases) {
        run.holds[0].state = 63;
        move_hat_to_reading(run, 0, c.hat, c.up);
        EXPECT_EQ(run.holds[0].state, c.mask) << c.hat << " " << c.up;
    }
}

}  // namespace
