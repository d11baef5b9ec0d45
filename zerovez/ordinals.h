/* The exported functions of the planet library by ordinal. The ordinals are
 * the library's fixed numbering of its interface; on this platform the
 * functions are found by name. */
#ifndef ZEROVEZ_ORDINALS_H
#define ZEROVEZ_ORDINALS_H

struct zerovez_ordinal {
  int ordinal;
  const char* name;
};

inline constexpr zerovez_ordinal zerovez_ordinals[] = {
    {1, "NACALC"},
    {2, "CALCSERV"},
    {3, "HELUP"},
    {4, "TOGEO"},
    {5, "CALC"},
    {6, "HEL"},
    {7, "DO_MOON"},
    {8, "FRACTION"},
    {9, "SIDTIME"},
    {10, "SMOD8360"},
    {11, "MOD8360"},
    {12, "DIFF8360"},
    {13, "TEST_NEAR_ZERO"},
    {14, "DELTAT"},
    {15, "TO_MEAN_EKL"},
    {16, "SET_EPHE_PATH"},
    {17, "GETZEROVEZVARS"},
    {18, "AFL2PLANET"},
    {19, "D2L"},
    {20, "REVJUL"},
    {21, "JULDAY"},
};

inline constexpr int zerovez_export_count = sizeof zerovez_ordinals / sizeof zerovez_ordinals[0];

#endif
