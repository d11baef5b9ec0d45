// The shared library exports exactly the functions of the ordinal table.
#include "zerovez/kosmalib.h"
#include "zerovez/ordinals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include <dlfcn.h>

namespace {

TEST(Exports, OrdinalTableIsNumberedOneToTwentyOne) {
  // Stops the test on a wrong count, before the loop uses it as its bound.
  ASSERT_EQ(zerovez_export_count, 21);
  for (int i = 0; i < zerovez_export_count; ++i)
    EXPECT_EQ(zerovez_ordinals[i].ordinal, i + 1) << zerovez_ordinals[i].name;
}

TEST(Exports, EveryTableEntryIsFoundByName) {
  // RTLD_NOW resolves the library's function references while loading, so a missing one fails here
  // and not at a first call.
  void* lib = dlopen(ZEROVEZ_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const auto& e : zerovez_ordinals) EXPECT_NE(dlsym(lib, e.name), nullptr) << e.name;
  // The prototype of kosmalib.h calls the function the table names.
  auto* d2l = reinterpret_cast<INT4 (*)(REAL8)>(dlsym(lib, "D2L"));
  ASSERT_NE(d2l, nullptr);
  // A half goes up: rounding to the nearest even number would give 2.
  EXPECT_EQ(d2l(2.5), 3);
  // Internal routines must stay hidden; the internal tests reach them through the static build.
  EXPECT_EQ(dlsym(lib, "fnu"), nullptr);
  EXPECT_EQ(dlsym(lib, "inpolq"), nullptr);
  dlclose(lib);
}

TEST(Exports, DynamicSymbolTableHoldsOnlyTheTable) {
  const std::string cmd = std::string("nm -D --defined-only ") + ZEROVEZ_LIBRARY_FILE;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t last = s.rfind(' ');
    // The name follows the last space of the line. Without a space, npos + 1 is 0 and the whole
    // line is taken.
    exported.insert(s.substr(last + 1));
  }
  ASSERT_EQ(pclose(p), 0);
  std::set<std::string> expected;
  for (const auto& e : zerovez_ordinals) expected.insert(e.name);
  // Comparing whole sets catches a stray export as well as a missing one.
  EXPECT_EQ(exported, expected);
}

}  // namespace
