# report_bench [file.pdf]: the time of a natal report of 20 pages printed into a PDF file.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(report_bench PRIVATE vzapp)
target_compile_definitions(report_bench PRIVATE
                           VEROZ_EPHE_SOURCE_DIR="${PROJECT_SOURCE_DIR}/zerovez/ephe")
veroz_warnings(report_bench)
