# report_bench [file.pdf]: the time of a natal report of 20 pages printed into a PDF file.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(report_bench PRIVATE vzapp)
veroz_warnings(report_bench)
