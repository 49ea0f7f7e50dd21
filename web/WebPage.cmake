# The browser build, part two: `shaqi.html` with its script, module and packaged assets.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SHAQI_PAGE_ASSETS ${CMAKE_BINARY_DIR}/page-assets)
set(SHAQI_PAGE_STAMP ${CMAKE_BINARY_DIR}/page-assets.stamp)
# Runs every build but touches the stamp only when the packed assets changed, so the page is linked
# again only then.
add_custom_target(shaqi_page_assets
  COMMAND ${Python3_EXECUTABLE} -B ${SHAQI_WEB_DIR}/pack_assets.py ${SHAQI_ASSETS_OUT} ${SHAQI_PAGE_ASSETS}
    ${SHAQI_FONT} ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR}/game ${CMAKE_SOURCE_DIR}/app
    --stamp ${SHAQI_PAGE_STAMP}
  BYPRODUCTS ${SHAQI_PAGE_STAMP}
  COMMENT "Packing the page's assets")
add_dependencies(shaqi_page_assets shaqi_assets shaqi_sounds shaqi_content)
add_dependencies(shaqi shaqi_page_assets)

target_link_options(shaqi PRIVATE
  "SHELL:--preload-file ${SHAQI_PAGE_ASSETS}@/assets"
  "SHELL:--shell-file ${SHAQI_WEB_DIR}/shell.html"
  # Debian's emscripten crashes minifying the page at -O1 and above.
  -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  # SDL's audio resumes the page's audio context and calls back through these.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SHAQI_WEB_DIR}/library-funcs.json
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  # The page's hooks (app/BrowserHooks.cpp); naming them also pulls them out of the app library.
  -sEXPORTED_FUNCTIONS=_main,_shaqi_scene,_shaqi_widget_point,_shaqi_frame_stats,_shaqi_quit
  ${SHAQI_WEB_LINK_OPT})
set_target_properties(shaqi PROPERTIES SUFFIX ".html"
  LINK_DEPENDS "${SHAQI_PAGE_STAMP};${SHAQI_WEB_DIR}/shell.html;${SHAQI_WEB_DIR}/library-funcs.json")
