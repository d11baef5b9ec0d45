# vztextpack: packs interpretation texts from a plain text source into an
# evaluation-texts file through the engine. The texts tests build their fixture
# with it.
add_executable(vztextpack ${CMAKE_CURRENT_LIST_DIR}/textpack/main.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/textpack/textpack.cpp)
target_include_directories(vztextpack PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vztextpack PRIVATE vzmodel)
veroz_warnings(vztextpack)

# The program's own texts: packed at build time from the committed source into
# the shared data beside the program (share/veroz/texts/), from where the first
# start copies them into a data folder that has none.
set(veroz_texts_source ${PROJECT_SOURCE_DIR}/resources/texts/Ks_Text.src)
set(veroz_texts_dir ${VEROZ_TEXTS_DIR})
# Make builds no output folders of their own: the packer runs in this one.
file(MAKE_DIRECTORY ${veroz_texts_dir})
add_custom_command(
  OUTPUT ${veroz_texts_dir}/Ks_Text.DAT ${veroz_texts_dir}/Ks_Text.IX
  COMMAND vztextpack ${veroz_texts_source} Ks_Text
  WORKING_DIRECTORY ${veroz_texts_dir}
  DEPENDS vztextpack ${veroz_texts_source}
  COMMENT "Packing the interpretation texts"
  VERBATIM)
add_custom_target(veroz_texts ALL
                  DEPENDS ${veroz_texts_dir}/Ks_Text.DAT ${veroz_texts_dir}/Ks_Text.IX)
install(FILES ${veroz_texts_dir}/Ks_Text.DAT ${veroz_texts_dir}/Ks_Text.IX
        DESTINATION ${VEROZ_INSTALL_SHAREDIR}/texts)

# Ks_Text.src is laid out from the written texts beside it (resources/texts/*.txt)
# by tools/texts-source/generate.js, which also checks them; where node is at
# hand, a test tells when the committed layout lags behind the texts.
find_program(VEROZ_NODE node)
if(VEROZ_TESTS AND VEROZ_NODE)
  add_test(NAME texts_source_laid_out
           COMMAND ${VEROZ_NODE} ${PROJECT_SOURCE_DIR}/tools/texts-source/generate.js --check)
endif()
