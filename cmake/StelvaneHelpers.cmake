# Warnings and sanitizers every Stelvane target shares.
function(stelvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # Pictures are exact to the pixel: a fused multiply-add, where a processor has one, rounds
  # differently from the multiply and the add the renderers are checked against.
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(STELVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(STELVANE_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# stelvane_add_test(NAME source... [LIBS lib...] [PROPERTIES name value...]): one GoogleTest
# program, registered with CTest; PROPERTIES are further CTest properties of its tests.
function(stelvane_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  stelvane_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Parameterised tests are named by their name generators alone, not by the bytes of the parameter.
  # A test that skips itself (its data absent, say) shows as skipped in CTest's summary.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                                  ${ARG_PROPERTIES})
endfunction()

# stelvane_add_fuzzer(NAME source... [LIBS lib...]): one libFuzzer program.
function(stelvane_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  stelvane_target_defaults(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
