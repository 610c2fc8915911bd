# Fails when an object file of the AVX2 edge walk defines a symbol with
# external linkage other than its entries (accumulate_ring_avx2,
# accumulate_rings_avx2, finish_rings_avx2, pixel_run_points_avx2 and
# map_ring_avx2), or a static initialiser:
# an inline function's copy made there may be the one the linker keeps for every caller, and an initialiser runs on any processor,
# so either could run AVX2 code where there is none.
# Run as cmake -DNM=<nm> -DOBJECTS=<a;b;...> -DEXPECTED=<n> -P
# avx2_object_check.cmake; of OBJECTS only the n named edge_walk_avx2* are
# read.
set(read 0)
foreach(object IN LISTS OBJECTS)
  get_filename_component(file "${object}" NAME)
  if(NOT file MATCHES "^edge_walk_avx2")
    continue()
  endif()
  math(EXPR read "${read} + 1")
  execute_process(COMMAND "${NM}" --defined-only "${object}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # address, type, name; upper-case types and u, v, w are external.
    if(NOT line MATCHES "^[0-9a-fA-F]* ([A-Za-z]) (.*)$")
      continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(type MATCHES "^([A-Z]|u|v|w)$" AND NOT name MATCHES "accumulate_rings?_avx2|finish_rings_avx2|pixel_run_points_avx2|map_ring_avx2")
      message(SEND_ERROR "${object}: ${name} (${type}) has external linkage")
    endif()
    if(name MATCHES "_GLOBAL__sub_I")
      message(SEND_ERROR "${object}: ${name} is a static initialiser")
    endif()
  endforeach()
endforeach()
if(NOT read EQUAL EXPECTED)
  message(FATAL_ERROR "${read} edge_walk_avx2 objects, not ${EXPECTED}, among: ${OBJECTS}")
endif()
message(STATUS "${read} AVX2 edge walk objects read")
