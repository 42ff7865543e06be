// The map page's own script (baidumap.htm loads it after its body): the map
// and the page functions the window calls. A file of its own, since the
// page's content security policy runs no inline script.
var map = new BMap.Map("container");
map.centerAndZoom(new BMap.Point(116.404, 39.915), 11);
map.setCurrentCity("北京");
map.enableScrollWheelZoom();
map.addControl(new BMap.MapTypeControl());
map.addControl(new BMap.NavigationControl());
map.addControl(new BMap.OverviewMapControl());
map.addControl(new BMap.ScaleControl());

var positions = [];
var curve = [];
var lineStyle = { strokeColor: "red", strokeWeight: 3, strokeOpacity: 1 };
// Where the played trace goes on from: the last point showBaiduTrace drew in
// the current piece, or null when the next point starts a new piece (at the
// start, after a reset and after breakBaiduTrace). Loaded points never are.
var traceEnd = null;
// The points of loaded tracks (addBaiduPos), in order: the whole-track line
// goes through these only, not through points played in between.
var loaded = [];
// Where a loaded track has a gap (breakBaiduPos): the indices in `loaded` of
// the points that start a new piece of the whole-track line.
var loadedBreaks = [];
// The loaded track has been drawn: the next addBaiduPos starts another one,
// which is drawn on its own (never joined to the end of this one).
var loadedDrawn = false;

// Adds a line through the given points to the map, editable at once.
function addTraceLine(points) {
  var line = new BMapLib.CurveLine(points, lineStyle);
  curve.push(line);
  map.addOverlay(line);
  line.enableEditing();
}

// One more point of a playing track: centre on it and draw the segment to it
// from the point drawn before it in this piece (the point alone when it starts
// a piece). The segment's ends are copies: dragging them on the map leaves the
// places the vehicle was, and where the next segment starts, as they are.
function showBaiduTrace(longitude, latitude) {
  var p = new BMap.Point(longitude, latitude);
  map.centerAndZoom(p, map.getZoom());
  positions.push(p);
  var end = new BMap.Point(p.lng, p.lat);
  addTraceLine(traceEnd ? [new BMap.Point(traceEnd.lng, traceEnd.lat), end] : [end]);
  traceEnd = p;
}

// The playback jumped (it started, or it was moved to another time): the next
// point starts a new piece of the trace, not joined to the point before it.
function breakBaiduTrace() {
  traceEnd = null;
}

// Removes every line and forgets every point.
function resetBaiduTrace() {
  traceEnd = null;
  loaded.length = 0;
  loadedBreaks.length = 0;
  loadedDrawn = false;
  if (positions.length > 0) {
    positions.length = 0;
  }
  if (curve.length > 0) {
    for (var i = 0; i < curve.length; i++) {
      map.removeOverlay(curve[i]);
      curve[i].disableEditing();
    }
    curve.length = 0;
  }
}

// The next loaded point starts a new piece of the whole-track line: the track
// has a gap there, or a jump no vehicle makes.
function breakBaiduPos() {
  if (loaded.length > 0 && loadedBreaks[loadedBreaks.length - 1] !== loaded.length) {
    loadedBreaks.push(loaded.length);
  }
}

// One point of a track being loaded; drawn later by showAllBaiduTrace.
function addBaiduPos(longitude, latitude) {
  if (loadedDrawn) {
    loadedDrawn = false;
    loaded.length = 0;
    loadedBreaks.length = 0;
  }
  var p = new BMap.Point(longitude, latitude);
  positions.push(p);
  loaded.push(p);
}

// Draws the track loaded since the last drawing, one line per piece
// (breakBaiduPos), and centres on its last point.
// Played points are not on that line, and the played trace never joins a
// loaded point: it goes on from its own last point.
function showAllBaiduTrace() {
  loadedDrawn = true;
  var from = 0;
  var ends = loadedBreaks.concat([loaded.length]);
  for (var i = 0; i < ends.length; i++) {
    if (ends[i] > from || ends.length === 1) addTraceLine(loaded.slice(from, ends[i]));
    from = ends[i];
  }
  map.centerAndZoom(loaded[loaded.length - 1], map.getZoom());
  alert("GPS轨迹已经加载完成！");
}

function setCurrentPosAndZoom(longitude, latitude, level) {
  map.centerAndZoom(new BMap.Point(longitude, latitude), level);
}

// Another tile source was chosen: its setting (the tile address template, the
// credits as HTML, the deepest level of its tiles) replaces the tiles in
// place, so the trace drawn so far stays.
function setTileSource(url, attribution, maxZoom) {
  BMAP_DEPLOYMENT.tileUrl = String(url);
  BMAP_DEPLOYMENT.tileAttribution = String(attribution);
  var z = parseInt(maxZoom, 10);
  BMAP_DEPLOYMENT.maxZoom = isFinite(z) && z > 0 ? z : 19;
  map.reloadTiles();
}
