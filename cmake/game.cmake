# The game itself, one static library per area so the areas build apart:
# records -> shell (main, popUp, stopwatch, relay, splash) -> round -> menus.
quillora_area(records)
quillora_area(round)
if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/shell.cmake)
  include(cmake/shell.cmake)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/menus.cmake)
  include(cmake/menus.cmake)
endif()

# The whole game: every area plus the scene registry. Present once every area has landed.
if(TARGET qshell AND TARGET qround AND TARGET qmenus)
  add_library(qgame STATIC ${CMAKE_SOURCE_DIR}/scripts/registry.cpp)
  target_link_libraries(qgame PUBLIC qmenus qround qshell qrecords qplatform qengine)
endif()
