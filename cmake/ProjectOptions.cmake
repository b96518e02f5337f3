# SPDX-License-Identifier: MIT
# Warnings, sanitizers and the layering check, applied per target.

function(welkor_target_options target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast)
    if(WELKOR_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(WELKOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(WELKOR_FUZZ)
    # Coverage for libFuzzer in the libraries too; the fuzz executables add the fuzzer's main.
    # Undefined behaviour stops the run, so that the fuzzer keeps it as a finding.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endfunction()

# Fails the configuration when TARGET links any Qt target, directly or through its dependencies,
# other than those named after ALLOW (whose own dependencies are then not looked into):
#   welkor_forbid_qt(welkor_link)                     no Qt at all
#   welkor_forbid_qt(welkor_station ALLOW Qt6::Core)  Qt Core, but no Gui or Widgets
function(welkor_forbid_qt target)
  cmake_parse_arguments(ARG "" "" "ALLOW" ${ARGN})
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current IN_LIST ARG_ALLOW)
      continue()
    endif()
    if(current MATCHES "^Qt[0-9]*::")
      if(ARG_ALLOW)
        message(FATAL_ERROR "${target} may link only ${ARG_ALLOW} of Qt, but it links ${current}")
      endif()
      message(FATAL_ERROR "${target} must stay free of Qt, but it links ${current}")
    endif()
    if(TARGET ${current})
      get_target_property(libs ${current} LINK_LIBRARIES)
      get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
      foreach(lib IN LISTS libs ilibs)
        if(lib AND NOT lib MATCHES "-NOTFOUND$")
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
          list(APPEND pending ${lib})
        endif()
      endforeach()
    endif()
  endwhile()
endfunction()

# Turns the ON/OFF/AUTO option VAR into ON or OFF: ON needs the package PACKAGE (configuration
# fails without it), AUTO is ON when PACKAGE is found, OFF leaves it alone.
function(welkor_resolve_optional var package)
  string(TOUPPER "${${var}}" value)
  if(value STREQUAL "AUTO")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(value ON)
    else()
      set(value OFF)
    endif()
    message(STATUS "${var}=AUTO: ${value} (${package} found: ${${package}_FOUND})")
  elseif(value)
    find_package(${package} REQUIRED)
    set(value ON)
  else()
    set(value OFF)
  endif()
  set(${var} ${value} PARENT_SCOPE)
endfunction()

# The release date (WELKOR_RELEASE_EPOCH) in FORMAT (string(TIMESTAMP)'s), in UTC, into OUT.
function(welkor_release_date out format)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${WELKOR_RELEASE_EPOCH}")
  string(TIMESTAMP date "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${date}" PARENT_SCOPE)
endfunction()
