// Runs the player's own marking functions, taken from the control page template, over the field table
// that the marking engine is held to (test_player_marks), and over the element and screen rules.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const root = path.resolve(__dirname, '..', '..');
const page = fs.readFileSync(path.join(root, 'resources/build/control_page.txt'), 'utf8');
let script = page.slice(page.indexOf('<script>') + 8, page.indexOf('</script>'));
// The data the build writes: one screen of one element of each kind, and a screen with a score limit.
const data = {
    g_options: '[0,0,0,0,0,0,,0,0,[],0,0,0,0,[],\'t\',\'d\',\'\',0,0,0,0,1,1,1,2,0,0,[80,18,44,-12,20,14],0,0]',
    g_element_types_list: '[[1,2,3,11,10],[1,1]]',
    g_screen_marks_list: '[[[100,0],[50,-5],[100,0,10],[0,0,100,50],[90,40,0,[0,300,200,120,80],[100,300,300,120,80],[]]],[[100,0],[100,0]]]',
    g_screen_max_min_list: '[[650,-5,0,100000,-999900],[200,0,1,150,-999900]]',
    g_screen_correct_answers: '[[1,1,1,[\'2\',\'Red\',\'Blue\',\'Green\'],1],[1,1]]',
};
// The build's placeholders; the answer escapes ("__zv_...") are the script's own.
script = script.replace(/__([a-y][a-z0-9_]*)__/g, (marker, name) => data[name] || (name.startsWith('g_') ? '[]' : '0'));
const context = { window: { addEventListener() {} }, document: {}, JSON, Math, String, parseInt, parseFloat, Date };
vm.createContext(context);
vm.runInContext(script, context);

let failures = 0;
function check(label, actual, expected) {
    try {
        // Values made in the script's context are compared as plain data.
        assert.deepStrictEqual(JSON.parse(JSON.stringify(actual)), expected);
        console.log('ok - ' + label);
    } catch (error) {
        ++failures;
        console.log('not ok - ' + label + ': got ' + JSON.stringify(actual) + ', want ' + JSON.stringify(expected));
    }
}

// The time between leaving a page and the next one running, as the next page counts it from the kept
// attempt: the page's own clocks are set for each row (monotonic stamp and wall clock, in ms).
const clocks = { stamp: 0, wall: 0 };
const timed = { window: { addEventListener() {} }, document: {}, performance: { timeOrigin: 0, now: () => clocks.stamp },
    Date: { now: () => clocks.wall } };
vm.createContext(timed);
vm.runInContext(script, timed);
const left = { position: 0, left_stamp: 100000, left_wall: 5000000 };
for (const [label, kept, stamp, wall, expected] of [
    ['a reload, both clocks agreeing', left, 100800, 5000800, 800],
    ['the wall clock set on an hour meanwhile', left, 100800, 8600800, 800],
    ['the wall clock set back an hour meanwhile', left, 100800, 1400800, 800],
    ['a new browser process whose stamps run behind', left, 40000, 5000800, 800],
    ['both clocks behind the kept ones', left, 90000, 4000000, 0],
    ['no stamp in the browser', { ...left, left_stamp: NaN }, NaN, 5000800, 800],
    ['away for an hour: the bound', left, 3700000, 8600000, 600000],
    ['left while paused', { ...left, paused: true }, 100800, 5000800, 0],
    ['left finished, answers not sent', { ...left, unsent: '<x>' }, 100800, 5000800, 0],
]) {
    clocks.stamp = stamp;
    clocks.wall = wall;
    check('time away: ' + label, timed.zv_time_away(kept), expected);
}

// A row with its posted form goes the whole way: escaped as the player posts it, read back as the
// marking engine reads it, then marked.
for (const row of JSON.parse(fs.readFileSync(path.join(__dirname, 'field_cases.json'), 'utf8'))) {
    let answer = row.answer;
    if (row.posted !== undefined) {
        check('posted form: ' + row.case, context.zv_escape_answer(row.answer), row.posted);
        answer = context.zv_decode_answer(row.posted);
    }
    check('field: ' + row.case, context.zv_field_mark(row.type, answer, row.marks, row.correct), row.mark);
}

// [highest, lowest, awarded] of each element kind, as the engine's element rules give them.
const marks = vm.runInContext('g_screen_marks_list[0]', context);
const types = vm.runInContext('g_element_types_list[0]', context);
for (const [label, element, answer, expected] of [
    ['button selected', 0, 1, [100, 0, 100]], ['button not selected', 0, 0, [100, 0, 0]],
    ['hotspot not selected', 1, 0, [50, -5, -5]], ['true/false true', 2, 1, [100, 0, 100]],
    ['true/false false', 2, 2, [100, 0, 0]], ['true/false unanswered', 2, 0, [100, 0, 10]],
    ['menu second option', 3, 2, [100, 0, 100]], ['menu none', 3, 0, [100, 0, 0]],
    ['menu beyond its options', 3, 9, [100, 0, 0]], ['drag on the second target', 4, 1, [100, 0, 100]],
    ['drag on a target without area', 4, 2, [100, 0, 0]], ['drag not placed', 4, -1, [100, 0, 0]],
]) {
    check('element: ' + label, context.zv_element_mark(types[element], marks[element], answer, null), expected);
}

// Whole screens: the sum of the elements, a limit of type 1 capping the score at the published maximum.
vm.runInContext('zv.answers = [[1, 1, 1, 2, 1], [1, 1]];', context);
const first = context.zv_screen_mark(0);
check('screen: all right', [first.max, first.min, first.score], [450, -5, 450]);
const capped = context.zv_screen_mark(1);
check('screen: capped at its limit', [capped.max, capped.min, capped.score], [150, 0, 150]);
check('escapes: answers keep their entries apart',
    context.zv_escape_answer('<a>, "b" + \'c\'\n[d]'),
    '&lt;a>__zv_comma____zv_space____zv_d_quote__b__zv_d_quote____zv_space____zv_plus____zv_space____zv_s_quote__c__zv_s_quote____zv_return__d');
check('escapes: the engine reads back what was typed',
    context.zv_decode_answer(context.zv_escape_answer('a<b & &lt;, "b" + \'c\'')), 'a<b & &lt;, "b" + \'c\'');

if (failures) {
    console.log(failures + ' case(s) failed');
    process.exit(1);
}
