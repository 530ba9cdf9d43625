# tavrimesh_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [OWN_MAIN])
# QT runs the tests on the offscreen platform; OWN_MAIN leaves main() to the sources.
# One GoogleTest binary per call; tests are discovered when ctest runs, not at build time,
# so binaries that need a display platform never run without the test environment.
function(tavrimesh_add_test name)
  cmake_parse_arguments(T "QT;OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(props ENVIRONMENT "LC_ALL=C.UTF-8")
  if(T_QT)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# tavrimesh_add_fuzz(NAME SOURCES ... LIBS ... CORPUS dir)
# Builds a fuzz target with a plain driver that replays its seed corpus as a ctest test.
# With clang and -DTAVRIMESH_LIBFUZZER=ON it also builds NAME_libfuzzer for real fuzzing.
function(tavrimesh_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_driver.cpp)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
  if(TAVRIMESH_LIBFUZZER)
    add_executable(${name}_libfuzzer ${F_SOURCES})
    target_compile_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_libfuzzer PRIVATE ${F_LIBS})
  endif()
endfunction()
