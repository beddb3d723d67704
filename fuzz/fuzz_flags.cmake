# SPDX-License-Identifier: MIT
# The fuzz build: libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer on every
# library, so that a fault anywhere in the run stops the fuzzer with the input that caused it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VELMORAN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(NOT VELMORAN_TESTS OR NOT VELMORAN_TOOLS)
  message(FATAL_ERROR "VELMORAN_FUZZ needs VELMORAN_TESTS (the fakes) and VELMORAN_TOOLS (the seeds)")
endif()
# Without comparison tracing a run of the whole job takes half the time: the run copies and
# compares texts byte by byte, and each compare would call into the fuzzer. The dictionary
# gives the fuzzer the format's tokens instead.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-sanitize-coverage=trace-cmp -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
