# The delivered places file's test: layout, districts and the zone meridian rule.
if(VEROZ_TESTS)
  veroz_test(vztools_placesfile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/places-file/placesfile_test.cpp)
endif()
