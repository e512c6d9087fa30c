# Names the build in the page's folder SITE: index.html (from PAGE, SITE's own by default) with the
# version, that of SOURCE_DIR (cmake/version.cmake) where it has one and otherwise the hash of the
# files; and sw.js, the service worker WORKER with the build's name and every file's SHA-256 in its
# line `const BUILD = ...`. Files are only rewritten when they change, and stamping a stamped folder
# again gives the same files.
#
#     cmake -DSITE=FOLDER -DWORKER=sw.js [-DPAGE=index.html] [-DSOURCE_DIR=DIR] -P stamp.cmake
if(NOT PAGE)
  set(PAGE "${SITE}/index.html")
endif()
set(VERSION_SPAN "<span id=\"version\">[^<]*</span>")

function(write path text)
  file(WRITE "${path}.new" "${text}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()

# "NAME SHA-256" a line for the folder's files, with index.html as `page`.
function(listing page out)
  file(GLOB names LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
  list(REMOVE_ITEM names index.html sw.js)
  list(FILTER names EXCLUDE REGEX "\\.(gz|br)$")
  list(SORT names)
  set(lines "")
  foreach(name IN LISTS names)
    file(SHA256 "${SITE}/${name}" hash)
    string(APPEND lines "${name} ${hash}\n")
  endforeach()
  string(SHA256 hash "${page}")
  string(APPEND lines "index.html ${hash}\n")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE}" page)
file(READ "${WORKER}" worker)
# The worker's own code is part of the build; the hashes it is given are not.
string(SHA256 code "${worker}")
string(REGEX REPLACE "${VERSION_SPAN}" "<span id=\"version\"></span>" bare "${page}")
listing("${bare}" files)
string(SHA256 content "${files}${code}")

set(version "")
if(SOURCE_DIR)
  include("${SOURCE_DIR}/cmake/version.cmake")
  source_version("${SOURCE_DIR}" version)
endif()
if(version STREQUAL "")
  string(SUBSTRING "${content}" 0 12 version)
endif()
string(REGEX REPLACE "${VERSION_SPAN}" "<span id=\"version\">${version}</span>" page "${bare}")
if(page STREQUAL bare)
  message(FATAL_ERROR "stamp: ${PAGE} has no ${VERSION_SPAN}")
endif()
write("${SITE}/index.html" "${page}")

listing("${page}" files)
string(SHA256 build "${files}${code}")
string(SUBSTRING "${build}" 0 16 build)
string(REGEX REPLACE "([^ \n]+) ([0-9a-f]+)\n" "\n    '\\1': '\\2'," entries "${files}")
string(REGEX REPLACE "const BUILD = [^\n]*" "const BUILD = { name: '${build}', files: {${entries}\n} };" worker
  "${worker}")
write("${SITE}/sw.js" "${worker}")
