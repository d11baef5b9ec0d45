# veroz-bitmaps: draws the program's bitmap resources into resources/bitmaps/.
# Run: QT_QPA_PLATFORM=offscreen build/tools/veroz-bitmaps resources/bitmaps
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(veroz-bitmaps ${CMAKE_CURRENT_LIST_DIR}/bitmaps/main.cpp)
target_link_libraries(veroz-bitmaps PRIVATE Qt6::Gui)
veroz_warnings(veroz-bitmaps)
