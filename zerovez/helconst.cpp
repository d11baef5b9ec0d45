// Constant tables of the analytic theories. The mean elements, the obliquity
// polynomial, the perturbing mean anomalies and the distance ranges are the
// library's fixed constants; the perturbation terms and the lunar series are
// generated into zerovez/tables/*.inc (see the header of each file).
#include "zerovez/helconst.h"

const eledata pd[5] = {
    /* Earth */
    {1.00000023,
     365.25636042,
     -18262.0,
     99.696678,
     0.9856473354,
     1.089,
     0,
     101.220833,
     6189.03,
     1.63,
     0.012,
     0.01675104,
     -4.18e-05,
     -1.26e-07,
     0,
     0,
     0,
     0,
     0,
     0,
     0},
    /* Moon */
    {0.0025955307, 27.321661,   -18262.0, 270.4337361, 13.1763965445281, -5.86, 0.0068,
     334.329556,   14648522.52, -37.17,   -0.045,      0.054900489,      0,     0,
     259.183275,   -6962911.23, 7.48,     0.008,       5.145388889,      0,     0},
    /* Mercury */
    {0.3870986,    87.969252, -18262.0, 178.179078, 4.0923770233, 1.084,     0,
     75.89969722,  5599.76,   1.061,    0,          0.20561421,   2.046e-05, -3e-08,
     47.145944444, 4266.75,   0.626,    0,          7.0028805555, 6.699,     -0.066},
    /* Venus */
    {0.72333162,    224.700726, -18262.0, 342.767053, 1.6021687039, 1.1148,     0,
     130.16383333,  5068.93,    -3.515,   0,          0.00682069,   -4.774e-05, 9.1e-08,
     75.7796472223, 3239.46,    1.476,    0,          3.3936305555, 3.621,      0.0035},
    /* Mars */
    {1.523691462,  686.9296097, -18262.0, 293.74762778, 0.524071163814, 1.1184,     0,
     334.21820278, 6626.73,     0.4675,   -0.0043,      0.0933129,      9.2064e-05, -7.7e-08,
     48.786441667, 2775.57,     -0.005,   -0.0192,      1.85033333,     -2.43,      0.0454},
};

const REAL8 ekld[4] = {23.452294, -46.845, -0.0059, 0.00181};

const sdat sd[20] = {
    {114.5, 585.17493},      /* 0 Venus on Earth */
    {109.856, 191.39977},    /* 1 Mars on Earth */
    {148.031, 30.34583},     /* 2 Jupiter on Earth */
    {284.716, 12.21794},     /* 3 Saturn on Earth */
    {114.508, 585.17656},    /* 4 Venus on Mercury */
    {-0.56, 359.99213},      /* 5 Earth on Mercury */
    {148.03, 30.34743},      /* 6 Jupiter on Mercury */
    {284.72, 12.2196},       /* 7 Saturn on Mercury */
    {248.07, 1494.726615},   /* 8 Mercury on Earth and Venus */
    {359.44, 359.993595},    /* 9 Earth on Venus */
    {109.86, 191.402867},    /* 10 Mars on Venus */
    {148.02, 30.34893},      /* 11 Jupiter on Venus */
    {114.503, 585.173715},   /* 12 Venus on Mars */
    {359.444, 359.989285},   /* 13 Earth on Mars */
    {148.021, 30.34462},     /* 14 Jupiter on Mars */
    {284.716, 12.21669},     /* 15 Saturn on Mars */
    {148.0315, 30.34906264}, /* 16 Jupiter */
    {284.7158, 12.22117085}, /* 17 Saturn */
    {220.1695, 4.284931111}, /* 18 Uranus */
    {291.8024, 2.184704167}, /* 19 Neptune */
};

constexpr kor earthkor[EARTHKOR_ROWS + 1] = {
#include "zerovez/tables/earthkor.inc"
};

constexpr kor mercurykor[MERCURYKOR_ROWS + 1] = {
#include "zerovez/tables/mercurykor.inc"
};

constexpr kor venuskor[VENUSKOR_ROWS + 1] = {
#include "zerovez/tables/venuskor.inc"
};

constexpr kor marskor[MARSKOR_ROWS + 1] = {
#include "zerovez/tables/marskor.inc"
};

/* The 93 rows of the lunar series, read whole. */
constexpr m45dat m45[M45_ROWS] = {
#include "zerovez/tables/m45.inc"
};

/* A generated table cut short is filled up with zero rows by the compiler, and
 * one too long does not compile: each table must end exactly at its count. */
namespace {

constexpr bool ends_at(const kor* t, int rows) {
  for (int r = 0; r < rows; ++r)
    if (t[r].j == KOR_END) return false;
  return t[rows].j == KOR_END;
}

// Every term of the lunar series has an argument; a zero row is a missing one.
constexpr bool no_zero_row(const m45dat* t, int rows) {
  for (int r = 0; r < rows; ++r)
    if (t[r].i0 == 0 && t[r].i1 == 0 && t[r].i2 == 0 && t[r].i3 == 0) return false;
  return true;
}

}  // namespace

static_assert(ends_at(earthkor, EARTHKOR_ROWS), "earthkor.inc: 86 rows and the end row");
static_assert(ends_at(mercurykor, MERCURYKOR_ROWS), "mercurykor.inc: 24 rows and the end row");
static_assert(ends_at(venuskor, VENUSKOR_ROWS), "venuskor.inc: 22 rows and the end row");
static_assert(ends_at(marskor, MARSKOR_ROWS), "marskor.inc: 62 rows and the end row");
static_assert(no_zero_row(m45, M45_ROWS), "m45.inc: 93 rows");

const rmimadat rmima[13] = {
    {0.98296342, 1.01704665},   /* Sun */
    {0.00238267, 0.00271861},   /* Moon */
    {0.54900496, 1.45169607},   /* Mercury */
    {0.26411287, 1.73597885},   /* Venus */
    {0.37289847, 2.67626927},   /* Mars */
    {3.94877993, 6.45627627},   /* Jupiter */
    {7.99362824, 11.09276636},  /* Saturn */
    {17.28622633, 21.10714104}, /* Uranus */
    {28.81374786, 31.33507284}, /* Neptune */
    {28.67716748, 50.29208774}, /* Pluto */
    {0.0, 0.00259553},          /* mean node */
    {0.0, 0.00259553},          /* true node */
    {7.36277475, 19.86585062},  /* Chiron */
};
