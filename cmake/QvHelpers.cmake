# Project-wide build helpers: sanitizers, tests, fuzz targets and benchmarks.

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(QV_FUZZ)
  # Everything is built with coverage so the fuzz targets see into the libraries.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# qv_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT VAR=value ...])
# One GoogleTest binary; its cases are registered with CTest one by one.
function(qv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # Labels are set once the cases are known: a list of labels cannot pass through the
  # discovery's PROPERTIES (it splits them into separate arguments).
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # Every test process starts with broadcasts kept on the loopback network, so a test that
  # forgets to choose an address never reaches a real LAN; a test's own ENVIRONMENT comes later
  # and wins.
  set(test_environment QV_TRANSPORT_BROADCASTADDRESS=127.255.255.255 QV_TRANSPORT_BROADCASTINTERFACE=lo
      ${T_ENVIRONMENT})
  set(env_property " ENVIRONMENT \"${test_environment}\"")
  file(WRITE ${label_script}
    "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABELS}\"${env_property})\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# qv_add_fuzzer(<name> SOURCES ... LIBS ...)
# A libFuzzer target; its seed corpus lives in fuzz/corpus/<name>. CTest replays
# the corpus (label fuzz) so a committed crash reproducer stays fixed.
function(qv_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(QV_TESTS)
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()

# qv_add_bench(<name> SOURCES ... LIBS ...)
# A Google Benchmark binary. CTest runs it once, briefly (label bench), so it cannot rot;
# real figures come from running the binary by hand.
function(qv_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark pthread)
  if(QV_TESTS)
    add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.01)
    set_tests_properties(bench.${name} PROPERTIES LABELS bench)
  endif()
endfunction()

# qv_add_subfolders(): adds every immediate subfolder that has a CMakeLists.txt, in name order.
# Test, fuzz, benchmark and simulator folders use it so each family brings its own list.
function(qv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qv_add_deliverable(<name> PARTS <static libs...> [LIBS <shared libs...>])
# One shared library of the suite. Its component static libraries are linked whole, so every
# export they define is in the library; parts that do not exist yet are skipped. -Bsymbolic keeps
# each library's calls inside itself (QVCommbase and QVDriver02 each keep their own reader link).
function(qv_add_deliverable name)
  cmake_parse_arguments(D "" "" "PARTS;LIBS" ${ARGN})
  set(parts)
  foreach(p ${D_PARTS})
    if(TARGET ${p})
      list(APPEND parts ${p})
    endif()
  endforeach()
  if(NOT parts)
    return()
  endif()
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/deliverables/library.cpp)
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${parts}>")
  # A part that another part also depends on is linked whole wherever it appears.
  foreach(p ${parts})
    set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_${p} WHOLE_ARCHIVE)
  endforeach()
  target_link_libraries(${name} PUBLIC ${D_LIBS})
  foreach(p ${parts})
    target_include_directories(${name} PUBLIC $<TARGET_PROPERTY:${p},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  # Sanitizer and coverage runtimes live in the executables, so instrumented libraries keep
  # those symbols open; every other build checks that nothing is left undefined.
  if(NOT QV_SANITIZE AND NOT QV_TSAN AND NOT QV_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The environment of every GUI test (label gui): Qt's offscreen platform, pinned fonts at 96 DPI,
# the Fusion style, and, in sanitizer builds, the leak suppressions for Qt's and fontconfig's
# allocations that live until the process ends. The sanitizer does not follow __tls_get_addr:
# its exit scan could crash on the dynamic thread-local blocks of Qt's plugins and GLib
# (clang 14 with this glibc), failing a test that had passed.
set(QV_GUI_TEST_ENVIRONMENT
  QT_QPA_PLATFORM=offscreen
  QT_FONT_DPI=96
  QT_STYLE_OVERRIDE=Fusion
  FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/controls/fonts/fonts.conf
  XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/xdg-cache
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan-gui.supp)
