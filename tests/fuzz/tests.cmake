# Fuzzing the readers. The entry point is shared by the libFuzzer target (clang only:
# scripts/fuzz.sh builds and runs it) and by a plain replay of the committed corpus, which
# every build runs as a test.
add_library(vesculan_reader_fuzz_entry STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/reader_fuzz_entry.cpp)
target_include_directories(vesculan_reader_fuzz_entry PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
target_link_libraries(vesculan_reader_fuzz_entry PUBLIC vesculan_run vesculan_internals)

add_executable(reader_corpus_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_replay.cpp)
target_link_libraries(reader_corpus_replay PRIVATE vesculan_reader_fuzz_entry)
add_test(NAME ReaderFuzzCorpusReplay
         COMMAND reader_corpus_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
set_tests_properties(ReaderFuzzCorpusReplay PROPERTIES LABELS fuzz TIMEOUT 60)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(reader_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/reader_fuzzer.cpp)
  target_compile_options(reader_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(reader_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(reader_fuzzer PRIVATE vesculan_reader_fuzz_entry)
endif()
