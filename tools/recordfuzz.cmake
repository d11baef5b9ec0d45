# vzrecordfuzz: random damage to a small persons file, each damaged copy used by
# the program's record file code in a child process; crashes and error numbers
# that no damaged file should give are counted. CTest runs a short seeded round;
# longer runs (under the address and undefined behaviour sanitizers) take
# --count and --seed.
add_executable(vzrecordfuzz ${CMAKE_CURRENT_LIST_DIR}/recordfuzz/recordfuzz.cpp)
target_include_directories(vzrecordfuzz PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vzrecordfuzz PRIVATE vzmodel)
veroz_warnings(vzrecordfuzz)
if(VEROZ_TESTS)
  add_test(NAME recordfuzz_damaged_persons_file COMMAND vzrecordfuzz --count 300 --seed 28)
  set_tests_properties(recordfuzz_damaged_persons_file PROPERTIES TIMEOUT 60)
endif()
