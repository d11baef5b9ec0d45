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

# The program's own texts: packed at build time from the committed source into
# the shared data beside the program (share/veroz/texts/), from where the first
# start copies them into a data folder that has none.
set(veroz_texts_source ${PROJECT_SOURCE_DIR}/resources/texts/Ks_Text.src)
set(veroz_texts_dir ${PROJECT_BINARY_DIR}/share/veroz/texts)
add_custom_command(
  OUTPUT ${veroz_texts_dir}/Ks_Text.DAT ${veroz_texts_dir}/Ks_Text.IX
  COMMAND ${CMAKE_COMMAND} -E make_directory ${veroz_texts_dir}
  COMMAND vztextpack ${veroz_texts_source} Ks_Text
  WORKING_DIRECTORY ${veroz_texts_dir}
  DEPENDS vztextpack ${veroz_texts_source}
  COMMENT "Packing the interpretation texts"
  VERBATIM)
add_custom_target(veroz_texts ALL
                  DEPENDS ${veroz_texts_dir}/Ks_Text.DAT ${veroz_texts_dir}/Ks_Text.IX)
install(FILES ${veroz_texts_dir}/Ks_Text.DAT ${veroz_texts_dir}/Ks_Text.IX
        DESTINATION ${VEROZ_INSTALL_SHAREDIR}/texts)
if(TARGET vzapp_deliveredtexts_test)
  target_compile_definitions(vzapp_deliveredtexts_test PRIVATE
                             VEROZ_TEXTS_DIR="${veroz_texts_dir}/")
  add_dependencies(vzapp_deliveredtexts_test veroz_texts)
endif()
if(TARGET vzapp_textwindow_test)
  target_compile_definitions(vzapp_textwindow_test PRIVATE
                             VEROZ_TEXTPACK="$<TARGET_FILE:vztextpack>"
                             VEROZ_TEXTS_DIR="${veroz_texts_dir}/")
  add_dependencies(vzapp_textwindow_test vztextpack veroz_texts)
endif()
# The start-up test's first start copies the packed texts from the build tree.
if(TARGET vzapp_startup_test)
  add_dependencies(vzapp_startup_test veroz_texts)
endif()
if(TARGET vzapp_endtoend_test)
  add_dependencies(vzapp_endtoend_test veroz_texts)
endif()
if(TARGET vzapp_natalreport_test)
  target_compile_definitions(vzapp_natalreport_test PRIVATE
                             VEROZ_TEXTPACK="$<TARGET_FILE:vztextpack>")
  add_dependencies(vzapp_natalreport_test vztextpack)
endif()
# The synastry report's tests pack their texts with it too.
if(TARGET vzapp_synastry_report_test)
  target_compile_definitions(vzapp_synastry_report_test PRIVATE
                             VEROZ_TEXTPACK="$<TARGET_FILE:vztextpack>")
  add_dependencies(vzapp_synastry_report_test vztextpack)
endif()
# A program built on its own (scripts/run.sh builds only it) still finds its
# texts in the build tree at its first start.
if(TARGET veroz)
  add_dependencies(veroz veroz_texts)
endif()
