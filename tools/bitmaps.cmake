# veroz-bitmaps: draws the program's bitmaps and icons into resources/bitmaps/ and
# resources/icons/. Run: QT_QPA_PLATFORM=offscreen build/tools/veroz-bitmaps resources
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(veroz-bitmaps ${CMAKE_CURRENT_LIST_DIR}/bitmaps/main.cpp)
target_link_libraries(veroz-bitmaps PRIVATE Qt6::Gui)
veroz_warnings(veroz-bitmaps)
