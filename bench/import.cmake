# The place import of the delivered places file into a new places file.
add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_link_libraries(import_bench PRIVATE vzapp)
target_compile_definitions(import_bench PRIVATE
                           VEROZ_PLACES_FILE="${PROJECT_SOURCE_DIR}/resources/places/CITIES.ASC")
veroz_warnings(import_bench)
