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
