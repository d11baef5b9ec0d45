# veroz_warnings(target): the warning set for our own code.
function(veroz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion)
  # GCC 12 at -O3 reports overlapping copies inside std::string's operator+ of a
  # literal and a temporary (a false positive of its own string code).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # The sanitizers' instrumentation misleads GCC's flow analysis (uninitialised
  # std::function parts inside std::regex, memset bounds of a checked resize);
  # the builds without them keep these warnings.
  if(VEROZ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-stringop-overflow)
  endif()
  if(VEROZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# veroz_test(name sources... LIBS libs...): a GoogleTest executable run by CTest
# headless (offscreen Qt platform) from the build tree.
function(veroz_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  veroz_warnings(${name})
  # The test discovery passes one environment entry only: the source folder
  # reaches the tests as the macro VEROZ_SOURCE_DIR.
  target_compile_definitions(${name} PRIVATE VEROZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# veroz_component(target [ROOMS dirs...] LIBS libs... TEST_LIBS libs...): a static
# library of every .cpp file in the current folder, or in each of its ROOMS
# subfolders, included as "folder/file.h" from the top of the tree, with the tests
# of each tests/ folder (one executable per *_test.cpp, linking TEST_LIBS too).
function(veroz_component target)
  cmake_parse_arguments(C "" "" "ROOMS;LIBS;TEST_LIBS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  if(C_ROOMS)
    list(TRANSFORM C_ROOMS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE dirs)
  endif()
  set(sources)
  foreach(dir ${dirs})
    file(GLOB room_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${room_sources})
  endforeach()
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${C_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${C_LIBS})
  veroz_warnings(${target})
  if(VEROZ_TESTS)
    foreach(dir ${dirs})
      if(EXISTS ${dir}/tests)
        veroz_component_tests(${target} ${dir}/tests ${C_TEST_LIBS})
      endif()
    endforeach()
  endif()
endfunction()

# Every tests/*_test.cpp is one test executable; the other .cpp files of the
# folder are support code shared by them.
function(veroz_component_tests target dir)
  set(test_libs ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(REMOVE_ITEM support ${tests})
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    veroz_test(${target}_${name} SOURCES ${t} ${support} LIBS ${target} GTest::gmock ${test_libs})
  endforeach()
endfunction()

# veroz_test_uses_texts(target [PACKER] [PACKED]): a test that packs texts files of
# its own with the text packer (VEROZ_TEXTPACK, its path), or that reads the
# program's own packed texts (VEROZ_TEXTS_DIR, their folder, ending with /).
set(VEROZ_TEXTS_DIR ${PROJECT_BINARY_DIR}/share/veroz/texts)
function(veroz_test_uses_texts target)
  cmake_parse_arguments(U "PACKER;PACKED" "" "" ${ARGN})
  if(U_PACKER)
    target_compile_definitions(${target} PRIVATE VEROZ_TEXTPACK="$<TARGET_FILE:vztextpack>")
    add_dependencies(${target} vztextpack)
  endif()
  if(U_PACKED)
    target_compile_definitions(${target} PRIVATE VEROZ_TEXTS_DIR="${VEROZ_TEXTS_DIR}/")
    add_dependencies(${target} veroz_texts)
  endif()
endfunction()
