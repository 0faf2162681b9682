# cmake -DSOURCE=hosts/web -DSITE=build-web/site [-DICONS=build/web-icons] -P finish_site.cmake
# Copies the page into the site beside the program, then makes the build id
# (the first 16 hex digits of a SHA-256 over every file's name and contents,
# by name), fills it in where the page's files say @DORVEX_BUILD_ID@ and
# writes build-id.txt and files.json.
# Copied whatever their times (file(COPY) skips a file whose time matches to
# the second, which an edit just after a build can have).
function(copy_page from to)
  file(COPY_FILE ${from} ${to} ONLY_IF_DIFFERENT)
endfunction()
foreach(page index.html page.js page.css audio-worklet.js)
  copy_page(${SOURCE}/${page} ${SITE}/${page})
endforeach()
file(GLOB_RECURSE extra RELATIVE ${SOURCE}/site ${SOURCE}/site/*)
foreach(f ${extra})
  get_filename_component(dir ${SITE}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  copy_page(${SOURCE}/site/${f} ${SITE}/${f})
endforeach()
if(ICONS)
  file(COPY ${ICONS}/ DESTINATION ${SITE}/icons FILES_MATCHING PATTERN "*.png")
endif()

file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files build-id.txt files.json)
list(SORT files)
set(digest "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND digest "${f} ${h}\n")
endforeach()
string(SHA256 id "${digest}")
string(SUBSTRING ${id} 0 16 id)

set(listing "")
foreach(f ${files})
  if(f MATCHES "\\.(html|js|json|webmanifest)$")
    file(READ ${SITE}/${f} text)
    string(FIND "${text}" "@DORVEX_BUILD_ID@" at)
    if(at GREATER -1)
      string(REPLACE "@DORVEX_BUILD_ID@" "${id}" text "${text}")
      file(WRITE ${SITE}/${f} "${text}")
    endif()
  endif()
  string(APPEND listing "\"${f}\", ")
endforeach()
string(REGEX REPLACE ", $" "" listing "${listing}")
file(WRITE ${SITE}/build-id.txt "${id}\n")
file(WRITE ${SITE}/files.json "{\"build\": \"${id}\", \"files\": [${listing}]}\n")
