// The map pages' own scripts (map/res): the library's files and the pages'.
// Run from scripts/test.sh after `npm ci` in this folder.
import js from "@eslint/js";
import globals from "globals";

export default [
  {
    files: ["*.js", "bmap/*.js", "getscript.htm"],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: "script",
      globals: {
        ...globals.browser,
        // Leaflet, topojson-client and the outline data, vendored by the build.
        L: "readonly",
        topojson: "readonly",
        WAYLOOM_WORLD_110M: "readonly",
        // The library's globals, which each page's scripts share.
        BMap: "writable",
        BMapLib: "writable",
        BMAP_DEPLOYMENT: "writable",
        BMAP_ANCHOR_TOP_LEFT: "readonly",
        BMAP_ANCHOR_TOP_RIGHT: "readonly",
        BMAP_ANCHOR_BOTTOM_LEFT: "readonly",
        BMAP_ANCHOR_BOTTOM_RIGHT: "readonly",
        BMAP_NORMAL_MAP: "readonly",
        BMAP_OUTLINE_MAP: "readonly",
      },
    },
    rules: {
      ...js.configs.recommended.rules,
      "no-unused-vars": ["error", { vars: "local", args: "none" }],
      // A file may define the globals the pages share (BMap, the settings).
      "no-redeclare": ["error", { builtinGlobals: false }],
      eqeqeq: ["error", "always"],
      "no-eval": "error",
      "no-implied-eval": "error",
      "no-new-func": "error",
    },
  },
  {
    // The map page's later scripts use what baidumap.js defines.
    files: ["trip.js", "texts.js", "traceview.js"],
    languageOptions: {
      globals: {
        map: "readonly",
        positions: "readonly",
        traceEnd: "readonly",
        loaded: "readonly",
        curve: "readonly",
        showBaiduTrace: "writable",
        showAllBaiduTrace: "writable",
        resetBaiduTrace: "writable",
      },
    },
  },
  {
    files: ["traceview.js"],
    languageOptions: { globals: { tripLine: "readonly" } }, // trip.js's
  },
];
