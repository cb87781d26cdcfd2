"""Writes the UI script: Emscripten's module with its WebAssembly inside.

Emscripten's own single-file output carries the binary as base64, which
Brotli packs to about a third more than the binary itself. Here each byte
becomes the character with that code in a string literal, which packs
nearly as well as the binary, and the module is started with those bytes.

    embed_wasm.py <module.js> <module.wasm> <output.js>
"""
import sys

ESCAPES = {0x0A: "\\n", 0x0D: "\\r", 0x22: '\\"', 0x5C: "\\\\"}


def literal(data: bytes) -> str:
    return "".join(ESCAPES.get(b, chr(b)) for b in data)


def main() -> None:
    module_path, wasm_path, out_path = sys.argv[1:4]
    with open(module_path, encoding="utf-8") as f:
        module = f.read()
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    start = (
        "\n// The WebAssembly, one character per byte.\n"
        f'const quillbyWasm = "{literal(wasm)}";\n'
        "const quillbyBytes = new Uint8Array(quillbyWasm.length);\n"
        "for (let i = 0; i < quillbyWasm.length; i++) quillbyBytes[i] = quillbyWasm.charCodeAt(i);\n"
        "Module({ wasmBinary: quillbyBytes });\n"
    )
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(module + start)


if __name__ == "__main__":
    main()
