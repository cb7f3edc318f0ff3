# Writes the AppStream data from its template: the version, and, when the project has a web page
# (VELATHRA_PROJECT_URL), its address and the main window's picture as the screenshot (AppStream
# takes only pictures on the web; VELATHRA_SCREENSHOT_URL, by default the page + docs/main-window.png).
# Run at configure time by the top CMakeLists.txt, and as a script (cmake -P) by the install test:
#   cmake -DMETAINFO_IN=... -DMETAINFO_OUT=... -DPROJECT_VERSION=... [-DVELATHRA_PROJECT_URL=...] -P metainfo.cmake
set(VELATHRA_METAINFO_LINKS "")
if(VELATHRA_PROJECT_URL)
  if(NOT VELATHRA_SCREENSHOT_URL)
    set(VELATHRA_SCREENSHOT_URL "${VELATHRA_PROJECT_URL}/docs/main-window.png")
  endif()
  string(CONCAT VELATHRA_METAINFO_LINKS
    "  <url type=\"homepage\">${VELATHRA_PROJECT_URL}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The main window on the sample book</caption>\n"
    "      <image>${VELATHRA_SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${METAINFO_IN} ${METAINFO_OUT} @ONLY)
