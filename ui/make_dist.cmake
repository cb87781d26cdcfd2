# Writes the front-end output folder: the document, the script and the
# stylesheet under content-derived names, the images and the pixel font.
# Run with -DSCRIPT=<built script> -DSOURCE_DIR=<ui folder> -DFONT=<woff2> -DOUT=<dist folder>.

function(content_tag file out)
  file(SHA256 ${file} hash)
  string(SUBSTRING ${hash} 0 8 tag)
  set(${out} ${tag} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/assets)

configure_file(${SOURCE_DIR}/style.css ${OUT}/style.tmp.css COPYONLY)
content_tag(${SCRIPT} script_tag)
content_tag(${OUT}/style.tmp.css style_tag)
set(SCRIPT_PATH /assets/index-${script_tag}.js)
set(STYLE_PATH /assets/index-${style_tag}.css)
file(RENAME ${OUT}/style.tmp.css ${OUT}${STYLE_PATH})
configure_file(${SCRIPT} ${OUT}${SCRIPT_PATH} COPYONLY)
configure_file(${FONT} ${OUT}/assets/press-start-2p-latin-400-normal.woff2 COPYONLY)
configure_file(${SOURCE_DIR}/public/favicon.svg ${OUT}/favicon.svg COPYONLY)
configure_file(${SOURCE_DIR}/public/icons.svg ${OUT}/icons.svg COPYONLY)
configure_file(${SOURCE_DIR}/index.html.in ${OUT}/index.html @ONLY)
