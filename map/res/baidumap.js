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

// Adds a line through the given points to the map, editable at once.
function addTraceLine(points) {
  var line = new BMapLib.CurveLine(points, lineStyle);
  curve.push(line);
  map.addOverlay(line);
  line.enableEditing();
}

// One more point of a playing track: centre on it and draw the segment to it.
function showBaiduTrace(longitude, latitude) {
  var p = new BMap.Point(longitude, latitude);
  map.centerAndZoom(p, map.getZoom());
  positions.push(p);
  var n = positions.length;
  addTraceLine(n > 1 ? [positions[n - 2], p] : [p]);
}

// Removes every line and forgets every point.
function resetBaiduTrace() {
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

// One point of a track being loaded; drawn later by showAllBaiduTrace.
function addBaiduPos(longitude, latitude) {
  positions.push(new BMap.Point(longitude, latitude));
}

// Draws the whole loaded track as one line and centres on its last point.
function showAllBaiduTrace() {
  addTraceLine(positions.slice(0));
  map.centerAndZoom(positions[positions.length - 1], map.getZoom());
  alert("GPS轨迹已经加载完成！");
}

function setCurrentPosAndZoom(longitude, latitude, level) {
  map.centerAndZoom(new BMap.Point(longitude, latitude), level);
}
