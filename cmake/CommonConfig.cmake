# One target carries the compiler settings that every other target links.
add_library(vantorelix_options INTERFACE)
target_compile_features(vantorelix_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(vantorelix_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 reports -Wrestrict falsely at -O2 and above for "literal" + std::string
# inside libstdc++ (GCC bug 105329); the warning is kept for other compilers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vantorelix_options INTERFACE -Wno-restrict)
endif()
if(VANTORELIX_WERROR)
  target_compile_options(vantorelix_options INTERFACE -Werror)
endif()
if(VANTORELIX_SANITIZE)
  target_compile_options(vantorelix_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=undefined)
  target_link_options(vantorelix_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(vantorelix_options INTERFACE "${PROJECT_SOURCE_DIR}/src")
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Qt targets never convert plain C strings to QString behind our back.
add_library(vantorelix_qt_options INTERFACE)
target_compile_definitions(vantorelix_qt_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
target_link_libraries(vantorelix_qt_options INTERFACE vantorelix_options)

# Adds a subsystem library; sources are listed by the caller.
function(vantorelix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC vantorelix_options ${ARG_DEPS})
endfunction()

# Adds one GoogleTest executable; its tests are found by ctest automatically.
# VANTORELIX_TEST_DATA is the data folder beside the test's own sources.
function(vantorelix_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vantorelix_options GTest::gtest GTest::gmock GTest::gtest_main ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    VANTORELIX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VANTORELIX_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
    VANTORELIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
endfunction()
