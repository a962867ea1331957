# The browser's download is built for size (-Os, linked at -Oz), but the code that fills
# the draw list every frame is built for speed: at -Os the compiler inlines nearly nothing,
# and the late game's fill took ~0.85 ms of the page's main thread a frame against ~0.45 ms
# with these files at -O2 (~1.7 KB more to download; the whole game at -O2 would be ~36 KB).
# The update's files gained too little for their size. The precompiled headers were made
# at -Os, which the compiler will not mix with -O2: these files parse their own headers.
set(EGG_WEB_FRAME_SOURCES
  engine/math/Quaternion.cpp
  engine/render/Camera.cpp
  engine/render/DrawContext.cpp
  engine/render/DrawList.cpp
  engine/render/Renderers.cpp
  engine/scene/Transform.cpp
  game/art/Sprites.cpp)
foreach(file ${EGG_WEB_FRAME_SOURCES})
  string(REGEX REPLACE "/.*" "" dir ${file})
  # emcc adds -fno-inline-functions when it sees the -Os: inlining is asked back.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}
                              PROPERTIES COMPILE_OPTIONS "-O2;-finline-functions" SKIP_PRECOMPILE_HEADERS ON)
endforeach()
