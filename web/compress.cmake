# Writes a gzip and a brotli copy beside each file of the page's folder SITE that compresses (not the
# pictures), for hosts that serve them with Content-Encoding; a copy is only written again when its
# file is newer.
#
#     cmake -DSITE=FOLDER -DGZIP=gzip -DBROTLI=brotli -P compress.cmake
file(GLOB names LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(FILTER names EXCLUDE REGEX "\\.(gz|br|png)$")
foreach(name IN LISTS names)
  set(path "${SITE}/${name}")
  if(NOT EXISTS "${path}.gz" OR "${path}" IS_NEWER_THAN "${path}.gz")
    execute_process(COMMAND "${GZIP}" -9 -n -c "${path}" OUTPUT_FILE "${path}.gz" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "compress: gzip ${path}: ${failed}")
    endif()
  endif()
  if(NOT EXISTS "${path}.br" OR "${path}" IS_NEWER_THAN "${path}.br")
    execute_process(COMMAND "${BROTLI}" -f -q 11 -o "${path}.br" "${path}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "compress: brotli ${path}: ${failed}")
    endif()
  endif()
endforeach()
