// The trip overview: a drive recorded as many clips, drawn whole as a faint
// line under the red trace when the trip is opened. The window sends the
// trip's points in one call, as one text "lon,lat;lon,lat;...", so that one
// exchange carries them all. Clearing the trace leaves this line alone.
var tripLine = null;
var tripStyle = { strokeColor: "#1f5fbf", strokeWeight: 5, strokeOpacity: 0.35 };

// Draws the trip's whole track (replacing the one drawn before) and centres
// the map on its first point. Returns the number of points drawn.
function showTripTrack(points) {
  clearTripTrack();
  var list = [];
  var parts = String(points).split(";");
  for (var i = 0; i < parts.length; i++) {
    var xy = parts[i].split(",");
    var lon = parseFloat(xy[0]), lat = parseFloat(xy[1]);
    if (isFinite(lon) && isFinite(lat) && Math.abs(lat) <= 90 && Math.abs(lon) <= 180)
      list.push(new BMap.Point(lon, lat));
  }
  if (list.length === 0) return 0;
  tripLine = new BMap.Polyline(list, tripStyle);
  map.addOverlay(tripLine);
  map.centerAndZoom(list[0], map.getZoom());
  return list.length;
}

// Removes the trip's line.
function clearTripTrack() {
  if (tripLine) {
    map.removeOverlay(tripLine);
    tripLine = null;
  }
}
