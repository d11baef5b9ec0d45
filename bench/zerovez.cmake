# zerovez_bench [ephemeris-dir]: the accuracy of the apparent geocentric
# longitudes against the reference table, and the time of one CALCSERV.
add_executable(zerovez_bench ${CMAKE_CURRENT_LIST_DIR}/zerovez_bench.cpp)
target_link_libraries(zerovez_bench PRIVATE zerovez)
target_compile_definitions(zerovez_bench PRIVATE VEROZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
veroz_warnings(zerovez_bench)
