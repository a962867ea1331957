# What makes a full build cheap, applied to every target of the tree from one place:
#  - unity batches (EGG_UNITY): each library and suite compiles a few of its files per
#    step, so the headers they share are read and their inline code generated once per
#    batch, not once per file. A file-local name that two files of one target both define
#    clashes in a batch: keep such helpers in a named namespace, or mark the file with
#    SKIP_UNITY_BUILD_INCLUSION;
#  - precompiled headers (EGG_PCH): the standard library (and GoogleTest for the suites)
#    parsed once per configuration, shared by every target. Only headers that never change
#    with our code go in, so touching one of ours still rebuilds only what includes it.
# Files per batch; 0 puts each target in one batch, which shows every clash at once.
set(EGG_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
set(EGG_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set>
  <span> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>)

function(egg_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    egg_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Files that define a file-local name another file of their target defines too: each
# compiles on its own.
set(EGG_UNITY_ALONE
  game/ui/GlobalSoundManager.cpp game/ui/UpgradeFloorPopup.cpp game/ui/UpgradePipePopup.cpp
  platform/sdl/SdlAudioDevice.cpp platform/web/WebClipboard.cpp
  sdk/analytics/FileAnalytics.cpp sdk/backend/EmbeddedBackend.cpp
  server/SqliteStorage.cpp
  tests/desktop/SaveFailureTest.cpp
  tests/engine/TweenTest.cpp
  tests/game/AccessibilityTest.cpp tests/game/CameraAndScreenTest.cpp tests/game/ChickenTest.cpp
  tests/game/ComfortsTest.cpp tests/game/MoneyAndIncomeViewsTest.cpp
  tests/game/TimeControllerTest.cpp tests/game/TwoSessionsTest.cpp
  tests/render/SoftwareRendererTest.cpp
  tests/server/ClientTest.cpp)
get_property(egg_subdirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
foreach(file ${EGG_UNITY_ALONE})
  string(REGEX REPLACE "/.*" "" dir ${file})
  if(${CMAKE_SOURCE_DIR}/${dir} IN_LIST egg_subdirs)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endforeach()

egg_collect_targets(${CMAKE_SOURCE_DIR} egg_all_targets)
if(EGG_PCH AND NOT EMSCRIPTEN)
  # Two empty targets compile the shared headers with only the flags every target has;
  # the others load their result (the compiler checks that the flags agree).
  file(WRITE ${CMAKE_BINARY_DIR}/egg_pch.cpp "")
  add_library(egg_lib_pch STATIC ${CMAKE_BINARY_DIR}/egg_pch.cpp)
  target_link_libraries(egg_lib_pch PRIVATE egg_options)
  target_precompile_headers(egg_lib_pch PRIVATE ${EGG_PCH_STD})
  if(EGG_BUILD_TESTS)
    find_package(GTest REQUIRED)
    add_library(egg_test_pch STATIC ${CMAKE_BINARY_DIR}/egg_pch.cpp)
    target_link_libraries(egg_test_pch PRIVATE egg_options GTest::gtest)
    target_precompile_headers(egg_test_pch PRIVATE ${EGG_PCH_STD} <gtest/gtest.h>)
  endif()
endif()
foreach(target ${egg_all_targets})
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target STREQUAL "wasm_gtest")
    continue()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  if(EGG_UNITY AND count GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${EGG_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A file's own types in an anonymous namespace are fine; in a batch GCC takes the
      # file for a header and warns about them.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(NOT EGG_PCH)
    continue()
  elseif(EMSCRIPTEN)
    # The browser's compiler checks the flags more strictly: each target its own.
    if(target MATCHES "_tests$")
      target_precompile_headers(${target} PRIVATE ${EGG_PCH_STD} <gtest/gtest.h>)
    else()
      target_precompile_headers(${target} PRIVATE ${EGG_PCH_STD})
    endif()
  elseif(target MATCHES "_tests$")
    target_precompile_headers(${target} REUSE_FROM egg_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM egg_lib_pch)
  endif()
endforeach()
