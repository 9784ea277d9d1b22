<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="gbk">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tavelo 播放器</title>
<style>
  body { margin: 0; background: #10141c; color: #dde3ee; font: 14px "Microsoft YaHei", "WenQuanYi Micro Hei", sans-serif; }
  main { padding: 16px 24px; }
  h1 { font-size: 18px; margin: 0 0 12px; }
  #link { word-break: break-all; background: #1c2230; padding: 8px 10px; border-radius: 4px; min-height: 1.2em; }
  #kind { color: #8fb4ff; margin: 10px 0 4px; }
  #note { color: #f0c674; margin: 4px 0 10px; }
  #status { color: #9aa5b8; margin-top: 8px; }
  video { display: block; width: 100%; max-width: 960px; max-height: 60vh; background: #000; margin-top: 8px; }
</style>
</head>
<body>
<main>
  <h1>Tavelo 播放器</h1>
  <div id="link"></div>
  <div id="kind"></div>
  <div id="note"></div>
  <video id="player" controls muted preload="metadata" hidden></video>
  <div id="status"></div>
</main>
<script>
"use strict";

// The program hands the link over in the fragment: "#!u=" and then every byte
// of the GBK link, letters and digits as they are, all else as %XX.
var MARK = "#!u=";

function fragmentBytes(escaped) {
  var bytes = [];
  for (var i = 0; i < escaped.length; i++) {
    var hex = escaped.substr(i + 1, 2);
    if (escaped[i] === "%" && /^[0-9A-Fa-f]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else {
      // Not what the program sends, but keep any other character readable.
      var own = new TextEncoder().encode(escaped[i]);
      for (var k = 0; k < own.length; k++) bytes.push(own[k]);
    }
  }
  return new Uint8Array(bytes);
}

function linkFromAddress(hash) {
  if (hash.indexOf(MARK) !== 0) return null;
  return new TextDecoder("gbk").decode(fragmentBytes(hash.slice(MARK.length)));
}

var KINDS = [
  [/^https?:\/\//i, "网络视频", ""],
  [/^magnet:/i, "磁力链接", "磁力链接需要用下载工具打开，本页不能直接播放。"],
  [/^ed2k:\/\//i, "电驴链接", "电驴链接需要用下载工具打开，本页不能直接播放。"],
  [/^thunder:\/\//i, "迅雷链接", "迅雷链接需要用迅雷打开，本页不能直接播放。"],
  [/^qqdl:\/\//i, "旋风链接", "旋风链接需要用旋风打开，本页不能直接播放。"],
  [/^flashget:\/\//i, "快车链接", "快车链接需要用快车打开，本页不能直接播放。"],
  [/^(mms|rtsp):\/\//i, "流媒体地址", "流媒体地址需要用流媒体播放器打开。"],
  [/^xlpan:\/\//i, "网盘地址", "网盘地址需要用网盘客户端打开。"],
  [/^[0-9A-Fa-f]{40}$/, "BT 信息码", "BT 信息码需要用下载工具打开。"],
  [/\.torrent$/i, "种子链接", "种子需要用下载工具打开。"]
];

function kindOf(link) {
  for (var i = 0; i < KINDS.length; i++) {
    if (KINDS[i][0].test(link)) return KINDS[i];
  }
  return [null, "未知链接", "无法识别这个链接。"];
}

function show() {
  var video = document.getElementById("player");
  var link = linkFromAddress(location.hash);
  var status = document.getElementById("status");
  status.textContent = "";
  video.pause();
  video.removeAttribute("src");
  video.hidden = true;
  video.load();
  if (link === null) {
    document.getElementById("link").textContent = "";
    document.getElementById("kind").textContent = "";
    document.getElementById("note").textContent = "请在下方输入视频地址，然后点击播放。";
    return;
  }
  var kind = kindOf(link);
  document.getElementById("link").textContent = link;
  document.getElementById("kind").textContent = kind[1];
  document.getElementById("note").textContent = kind[2];
  // Only http(s) addresses go into the player, so no other scheme runs here.
  if (kind[1] === "网络视频") {
    video.hidden = false;
    video.setAttribute("src", link);
    status.textContent = "正在载入……";
    var playing = video.play();
    if (playing && playing.catch) playing.catch(function () {});
  }
}

document.getElementById("player").addEventListener("loadedmetadata", function (event) {
  var v = event.target;
  document.getElementById("status").textContent =
      "已载入：" + v.videoWidth + "×" + v.videoHeight + "，时长 " + v.duration.toFixed(1) + " 秒";
});
document.getElementById("player").addEventListener("error", function (event) {
  if (event.target.getAttribute("src")) document.getElementById("status").textContent = "无法播放这个视频。";
});
window.addEventListener("hashchange", show);
show();
</script>
</body>
</html>
