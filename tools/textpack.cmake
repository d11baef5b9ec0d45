# vztextpack: packs interpretation texts from a plain text source into an
# evaluation-texts file through the engine. The texts tests build their fixture
# with it.
add_executable(vztextpack ${CMAKE_CURRENT_LIST_DIR}/textpack/main.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/textpack/textpack.cpp)
target_include_directories(vztextpack PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vztextpack PRIVATE vzmodel)
veroz_warnings(vztextpack)
if(TARGET vzmodel_texts_test)
  target_compile_definitions(vzmodel_texts_test PRIVATE
                             VEROZ_TEXTPACK="$<TARGET_FILE:vztextpack>")
  add_dependencies(vzmodel_texts_test vztextpack)
endif()
# The synastry report's tests pack their texts with it too.
if(TARGET vzapp_synastry_report_test)
  target_compile_definitions(vzapp_synastry_report_test PRIVATE
                             VEROZ_TEXTPACK="$<TARGET_FILE:vztextpack>")
  add_dependencies(vzapp_synastry_report_test vztextpack)
endif()
