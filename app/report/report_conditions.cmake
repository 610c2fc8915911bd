# Sets the compile definitions of run_conditions.cpp (see run_conditions.h).
find_package(PkgConfig QUIET)
string(TOUPPER "${CMAKE_BUILD_TYPE}" report_build_type)
get_directory_property(report_compile_options COMPILE_OPTIONS)
list(JOIN report_compile_options " " report_compile_options)
string(STRIP "-std=c++${CMAKE_CXX_STANDARD} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${report_build_type}} ${report_compile_options}" report_flags)
string(REGEX REPLACE " +" " " report_flags "${report_flags}")

# The version of module through pkg-config into out, or fallback.
function(report_pkg_version out module fallback)
  set(version "${fallback}")
  if(PkgConfig_FOUND)
    pkg_check_modules(report_pkg_${out} QUIET ${module})
    if(report_pkg_${out}_FOUND)
      set(version "${report_pkg_${out}_VERSION}")
    endif()
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

report_pkg_version(report_agg libagg "unknown")
set(report_cairo "not built")
set(report_qt "not built")
set(report_freetype "not built")
set(report_libart "not built")
set(report_stb "not built")
if(TARGET cairo_filler_lib)
  report_pkg_version(report_cairo cairo "unknown")
endif()
if(TARGET qt_filler_lib)
  find_package(Qt5 QUIET COMPONENTS Core)
  set(report_qt "${Qt5Core_VERSION}")
endif()
if(TARGET freetype_filler_lib)
  # FreeType's own release number; its pkg-config version is libtool's.
  find_package(Freetype QUIET)
  set(report_freetype "${FREETYPE_VERSION_STRING}")
endif()
if(TARGET libart_filler_lib)
  report_pkg_version(report_libart libart-2.0 "unknown")
endif()
if(TARGET stb_filler_lib)
  # stb_truetype.h carries no release number: the Debian package's version
  # names the snapshot.
  execute_process(COMMAND dpkg-query -W -f=\${Version} libstb-dev
    OUTPUT_VARIABLE report_stb_package RESULT_VARIABLE report_stb_status
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(report_stb_status EQUAL 0 AND report_stb_package)
    set(report_stb "libstb-dev ${report_stb_package}")
  else()
    set(report_stb "unknown")
  endif()
endif()

set_source_files_properties(run_conditions.cpp PROPERTIES COMPILE_DEFINITIONS
  "AGG_PERF_COMPILER=\"${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\";AGG_PERF_CXX_FLAGS=\"${report_flags}\";AGG_PERF_VERSION_AGG=\"${report_agg}\";AGG_PERF_VERSION_CAIRO=\"${report_cairo}\";AGG_PERF_VERSION_QT=\"${report_qt}\";AGG_PERF_VERSION_FREETYPE=\"${report_freetype}\";AGG_PERF_VERSION_LIBART=\"${report_libart}\";AGG_PERF_VERSION_STB=\"${report_stb}\"")
