# kitloom_layout_ids(<layout.json> <folder>): writes <folder>/layouts/<layout>_control.h,
# the C++ names of the layout's controls, so that each control identifier is written once,
# in the layout. A control the code looks up has both an "id" and a "name":
#     {"id": 1020, "name": "GameList", "kind": "combo", ...}
# gives, for main_window.json,
#     namespace kitloom::layouts { enum class MainWindowControl : int { GameList = 1020, ... }; }
# with ControlName(MainWindowControl), which layout errors use to name a control.
# Runs at configure time; editing a layout configures again.
function(kitloom_layout_ids layout folder)
  get_filename_component(stem ${layout} NAME_WE)
  string(REPLACE "_" ";" words ${stem})
  set(type "")
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND type ${first}${rest})
  endforeach()
  string(APPEND type Control)

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${layout})
  file(READ ${layout} json)
  string(JSON count ERROR_VARIABLE error LENGTH "${json}" controls)
  if(error)
    message(FATAL_ERROR "Layout ${layout}: ${error}")
  endif()

  set(enumerators "")
  set(cases "")
  set(ids "")
  set(names "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON id ERROR_VARIABLE no_id GET "${json}" controls ${index} id)
      string(JSON name ERROR_VARIABLE no_name GET "${json}" controls ${index} name)
      set(which "Layout ${layout}: control ${index} in tab order")
      if(no_id AND no_name)
        continue()
      elseif(no_id OR no_name)
        message(FATAL_ERROR "${which} needs both an \"id\" and a \"name\", or neither")
      elseif(NOT id MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${which}: the id \"${id}\" is not a whole number")
      elseif(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$")
        message(FATAL_ERROR "${which}: the name \"${name}\" is not an UpperCamel C++ name")
      elseif(id IN_LIST ids)
        message(FATAL_ERROR "${which}: the id ${id} is taken")
      elseif(name IN_LIST names)
        message(FATAL_ERROR "${which}: the name ${name} is taken")
      endif()
      list(APPEND ids ${id})
      list(APPEND names ${name})
      string(APPEND enumerators "    ${name} = ${id},\n")
      string(APPEND cases "    case ${type}::${name}: return \"${name}\";\n")
    endforeach()
  endif()

  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${layout})
  set(header "#pragma once
// Written by CMake from ${source}; change the layout, not this file.
namespace kitloom::layouts {

enum class ${type} : int {
${enumerators}};

constexpr const char* ControlName(${type} id) {
    switch (id) {
${cases}    }
    return \"\";
}

} // namespace kitloom::layouts
")
  # Rewritten only when the text changes, so an edit of a control's text or place
  # recompiles nothing.
  file(CONFIGURE OUTPUT ${folder}/layouts/${stem}_control.h CONTENT "@header@" @ONLY)
endfunction()
