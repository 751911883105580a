// Posting memos: repeat intervals, no duplicates, a full queue.
#include <gtest/gtest.h>

#include "data/rnd.h"
#include "sim/game.h"
#include "sim/memos.h"
#include "test_company.h"

namespace {
// The tests post memos month by month and look at the 20-slot queue and at memoLastMonth, which
// holds the month of each memo's last posting. EmptyQueue clears the slots but leaves
// memoLastMonth alone, so repeat intervals keep running from one month to the next. A test that
// wants no interval in the way has to reset memoLastMonth itself.
void EmptyQueue() {
  for (int i = 0; i < 20; ++i) CurrentGame().record.memoQueue[i] = -1;
}
int QueuedCount(int code) {
  int n = 0;
  for (int i = 0; i < 20; ++i) n += CurrentGame().record.memoQueue[i] == code;
  return n;
}
}  // namespace

// Each case starts a new game and counts months up until the memo first gets through. Memo 27 is
// refused at counters 1 to 15 and accepted at 16.
TEST(PostMemo, RepeatIntervalFromNewGame) {
  struct Case {
    int code;
    int firstMonth;  // first monthCounter at which a new game can post it
  } cases[] = {{27, 16}, {9, 12}, {3, 1}, {0, 3}};
  for (const Case& c : cases) {
    MakeTestCompany();
    for (int month = 1; month <= 20; ++month) {
      CurrentGame().record.monthCounter = static_cast<int16_t>(month);
      EmptyQueue();
      PostMemo(CurrentGame(), c.code);
      if (QueuedCount(c.code) == 1) {
        EXPECT_EQ(month, c.firstMonth) << "memo " << c.code;
        break;
      }
    }
  }
}

TEST(PostMemo, QueuedOnceAMonthAndEveryMonthWithIntervalOne) {
  MakeTestCompany();
  for (int month = 2; month <= 4; ++month) {
    CurrentGame().record.monthCounter = static_cast<int16_t>(month);
    EmptyQueue();
    PostMemo(CurrentGame(), 22);
    // The second post in the same month must be refused, yet the next month's post must pass
    // although memoLastMonth still holds this one.
    PostMemo(CurrentGame(), 22);
    EXPECT_EQ(QueuedCount(22), 1) << month;
  }
}

TEST(PostMemo, FullQueueDropsButRecordsTheMonth) {
  MakeTestCompany();
  CurrentGame().record.monthCounter = 30;
  EmptyQueue();
  // Nineteen memos already make a full queue: slot 19 stays -1 as the end mark. The fillers are
  // codes 0 to 18, so they can't be mistaken for memo 26.
  for (int i = 0; i < 19; ++i) CurrentGame().record.memoQueue[i] = static_cast<int16_t>(i);
  PostMemo(CurrentGame(), 26);
  EXPECT_EQ(QueuedCount(26), 0);
  EXPECT_EQ(+CurrentGame().record.memoQueue[19], -1);
  // The dropped memo still counts as posted, so its repeat interval starts at month 30.
  EXPECT_EQ(+CurrentGame().record.memoLastMonth[26], 30);
}

TEST(MemoRules, ReviewsRotateFromMonthFive) {
  MakeTestCompany();
  int expected[] = {1, 0, 2, 1, 0, 2};  // monthCounter 7 to 12
  for (int month = 5; month <= 12; ++month) {
    CurrentGame().record.monthCounter = static_cast<int16_t>(month);
    EmptyQueue();
    MemoRules(CurrentGame());
    // This picks the lowest review code queued, or -1 for none; the sum checked next rules out two
    // reviews in one month.
    int review = QueuedCount(0) ? 0 : QueuedCount(1) ? 1 : QueuedCount(2) ? 2 : -1;
    EXPECT_EQ(QueuedCount(0) + QueuedCount(1) + QueuedCount(2), 1) << month;
    if (month >= 7) {
      EXPECT_EQ(review, expected[month - 7]) << month;
    }
  }
}

TEST(MemoRules, ReserveStockMemoForOneMaterialAtMost) {
  MakeTestCompany();
  CurrentGame().record.monthCounter = 40;
  for (int i = 3; i < 7; ++i) {
    CurrentGame().record.stock[i] = 0;
    CurrentGame().record.reserveMonths[i] = 0;
  }
  CurrentGame().record.orders = 1000;
  for (int seed = 1; seed < 40; ++seed) {
    // Draw with 0 restarts the random sequence from the seed, so 39 different sequences are tried.
    // All four materials are out of stock, and still no more than one memo 28 may appear.
    CurrentGame().random.Draw(0, seed);
    EmptyQueue();
    for (int i = 0; i < 39; ++i) CurrentGame().record.memoLastMonth[i] = 0;
    MemoRules(CurrentGame());
    EXPECT_LE(QueuedCount(28), 1);
  }
}
