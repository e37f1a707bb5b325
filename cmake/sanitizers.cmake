# Sanitizer builds live in build folders of their own (see scripts/test.sh).
if(QUORVANE_SANITIZE)
  add_compile_options(-fsanitize=${QUORVANE_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${QUORVANE_SANITIZE})
  if(QUORVANE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
# Coverage feedback for libFuzzer in every library the fuzz targets link.
if(QUORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
