// A month is simulated without touching the heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "sim/game.h"
#include "sim/month.h"
#include "test_company.h"

namespace {
// Counting is switched on just around the simulated months, so allocations by gtest and by the
// setup are left out.
bool g_counting = false;
long g_allocations = 0;
}  // namespace

// The replaced operator serves the whole test program. A zero size asks malloc for one byte, since
// malloc(0) may return null and would end in bad_alloc.
void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(AdvanceMonth, AllocatesNothing) {
  MakeTestCompany();
  g_allocations = 0;
  g_counting = true;
  while (CurrentGame().record.monthCounter <= CurrentGame().record.endMonth)
    AdvanceMonth(CurrentGame());
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
}
