(function() {
"use strict";
var NS = "http://www.w3.org/2000/svg";
var squares = JSON.parse(document.getElementById("squares-data").textContent);
var sections = Array.prototype.slice.call(document.querySelectorAll("section.game"));
var games = sections.map(function(
    section) { return JSON.parse(section.querySelector("script.game-data").textContent); });
var pieces = document.getElementById("pieces");
var labels = document.getElementById("labels");
var status = document.getElementById("status");
var chooser = document.getElementById("chooser");
var shown = {game : 0, entry : 0, flipped : false};
if (games.length === 0) return;

// Where the square with standard number n stands: the board index's file and rank, or the
// square opposite when the board is turned round.
function placeOf(n)
{
    var index = squares[n - 1];
    var view = shown.flipped ? 63 - index : index;
    return {x : (view % 8) * 100, y : (7 - Math.floor(view / 8)) * 100};
}

function clear(element)
{
    while (element.firstChild) element.removeChild(element.firstChild);
}

function draw()
{
    var game = games[shown.game];
    var board = game.boards[shown.entry];
    clear(pieces);
    clear(labels);
    for (var n = 1; n <= 32; n++) {
        var place = placeOf(n);
        if (game.labels[n - 1]) {
            var label = document.createElementNS(NS, "text");
            label.setAttribute("class", "label");
            label.setAttribute("x", place.x + 5);
            label.setAttribute("y", place.y + 20);
            label.textContent = game.labels[n - 1];
            labels.appendChild(label);
        }
        var code = board.charAt(n - 1);
        if (code === ".") continue;
        var colour = code.toLowerCase() === "b" ? "black" : "white";
        var kind = code === code.toUpperCase() ? "king" : "man";
        var use = document.createElementNS(NS, "use");
        use.setAttribute("href", "#" + colour + "-" + kind);
        use.setAttribute("x", place.x);
        use.setAttribute("y", place.y);
        use.setAttribute("class", "piece " + colour + " " + kind);
        use.setAttribute("data-square", n);
        pieces.appendChild(use);
    }
    var section = sections[shown.game];
    var before = section.querySelector("a.move.current");
    if (before) before.classList.remove("current");
    var link = section.querySelector('a.move[data-entry="' + shown.entry + '"]');
    var side = game.sides.charAt(shown.entry) === "w" ? "White to move" : "Black to move";
    if (link) {
        link.classList.add("current");
        if (link.scrollIntoView) link.scrollIntoView({block : "nearest"});
        var marker = link.nextElementSibling && link.nextElementSibling.classList.contains("marker")
                         ? link.nextElementSibling.textContent
                         : "";
        var move = link.textContent.replace(/^\S*\.\s/, "");
        status.textContent = "After " + move + marker + ", " + side;
    } else {
        status.textContent = "Start position, " + side;
    }
    status.setAttribute("data-game", game.number);
    status.setAttribute("data-entry", shown.entry);
}

function remember()
{
    var address =
        "#" + (games.length > 1 ? "game=" + games[shown.game].number + "&" : "") + "move=" + shown.entry;
    try {
        history.replaceState(null, "", address);
    } catch (e) {
        // A page opened from a file may not change its address; the position is shown all the same.
    }
}

function showGame(index)
{
    shown.game = index;
    shown.flipped = games[index].rotated;
    sections.forEach(function(section, i) { section.hidden = i !== index; });
    chooser.value = String(index);
}

function go(entry)
{
    var game = games[shown.game];
    shown.entry = Math.max(0, Math.min(entry, game.boards.length - 1));
    draw();
    remember();
}

// "#move=N", "#game=G&move=N" or "#game=G".
function fromAddress()
{
    var values = {};
    location.hash.replace(/^#/, "").split("&").forEach(function(part) {
        var pair = part.split("=");
        if (pair.length === 2) values[pair[0]] = pair[1];
    });
    var index = shown.game;
    if (values.game !== undefined) {
        for (var i = 0; i < games.length; i++)
            if (String(games[i].number) === values.game) index = i;
    }
    if (index !== shown.game || values.game !== undefined) showGame(index);
    var entry = values.move !== undefined ? parseInt(values.move, 10) : NaN;
    shown.entry =
        isNaN(entry) ? games[index].current : Math.max(0, Math.min(entry, games[index].boards.length - 1));
    draw();
}

var commands = {
    first : function() { go(0); },
    previous : function() { go(shown.entry - 1); },
    next : function() { go(games[shown.game].next[shown.entry]); },
    last : function() { go(games[shown.game].boards.length - 1); },
    flip : function() {
        shown.flipped = !shown.flipped;
        draw();
    }
};
Object.keys(commands).forEach(function(
    id) { document.getElementById(id).addEventListener("click", commands[id]); });

document.addEventListener("keydown", function(event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    var target = event.target;
    if (target &&
        (target.tagName === "SELECT" || target.tagName === "INPUT" || target.tagName === "TEXTAREA"))
        return;
    var keys = {
        ArrowLeft : "previous",
        ArrowUp : "previous",
        ArrowRight : "next",
        ArrowDown : "next",
        Home : "first",
        End : "last"
    };
    var command = keys[event.key];
    if (!command) return;
    event.preventDefault();
    commands[command]();
});

sections.forEach(function(section) {
    section.addEventListener("click", function(event) {
        var link = event.target.closest ? event.target.closest("a.move") : null;
        if (!link) return;
        event.preventDefault();
        go(parseInt(link.getAttribute("data-entry"), 10));
    });
});

if (games.length > 1) {
    sections.forEach(function(section, i) {
        var option = document.createElement("option");
        option.value = String(i);
        option.textContent = section.querySelector("h2").textContent;
        chooser.appendChild(option);
    });
    document.getElementById("chooser-label").hidden = false;
    chooser.addEventListener("change", function() {
        showGame(parseInt(chooser.value, 10));
        go(games[shown.game].current);
    });
}

window.addEventListener("hashchange", fromAddress);
showGame(0);
fromAddress();
})();
